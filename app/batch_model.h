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
  const BatchRows& rows_;
};

}  // namespace lexomir::ui
