#pragma once
// The batch window's table: the window core's rows, shown in Qt's item views.
#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "window/batch_rows.h"

namespace lexomir::ui {

class BatchModel : public QAbstractTableModel {
 public:
  enum Column { kTitle, kResult, kCut, kStatus, kColumns };

  // rows: the batch session's, which outlive the model.
  explicit BatchModel(const BatchRows& rows, QObject* parent = nullptr)
      : QAbstractTableModel(parent), rows_(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const std::vector<BatchRow>& rows() const { return rows_.rows(); }
  int answered() const { return rows_.answered(); }
  int failed() const { return rows_.failed(); }

  // What the session says changed.
  void reset();
  void changed(std::size_t first, std::size_t last);

 private:
  // Hands the table the next rows of the batch, a turn of the event loop at a time, while it is the batch.
  void show_more(unsigned batch);

  const BatchRows& rows_;
  std::size_t shown_ = 0;  // rows the table has been told of
  unsigned batch_ = 0;     // resets so far
};

}  // namespace lexomir::ui
