#pragma once
// The batch window's table: the window core's rows, shown in Qt's item views.
#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

#include "window/batch_rows.h"

namespace lexomir::ui {

class BatchModel : public QAbstractTableModel {
 public:
  enum Column { kTitle, kResult, kCut, kStatus, kColumns };

  explicit BatchModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // A new batch: every row waiting; the rows named in unaskable say before the run that the search cannot ask
  // them.
  void set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable = {});
  // Rows made off the window's thread: taken as they are, however many, without a pause the user would see.
  void set_rows(BatchRows rows);
  const std::vector<BatchRow>& rows() const { return rows_.rows(); }

  void set_asking(std::size_t row);
  void set_answer(std::size_t row, Answer answer);
  // Every row without an answer, once a run has ended: waiting after a pause, stopped after a stop, so that
  // the table never says a title is being asked when nothing asks it.
  void settle_unanswered(RowState state);

  // Rows without an answer, in order: what a batch that goes on asks.
  std::vector<std::size_t> unanswered() const { return rows_.unanswered(); }
  // Rows whose answer failed: what "retry" asks again. Their answers are cleared.
  std::vector<std::size_t> take_failed();
  int answered() const { return rows_.answered(); }
  // An answer came after the last export: an import over the rows would lose it.
  bool has_unexported_answers() const { return rows_.has_unexported_answers(); }
  void mark_exported() { rows_.mark_exported(); }
  int failed() const { return rows_.failed(); }

  // The row as tab-separated cells (title, result, cut, status), for pasting into a spreadsheet.
  QString row_as_tsv(std::size_t row) const;

 private:
  void changed(std::size_t row) { changed(row, row); }
  void changed(std::size_t first, std::size_t last);
  // Hands the table the next rows of the batch, a turn of the event loop at a time, while it is the batch.
  void show_more(unsigned batch);

  BatchRows rows_;
  std::size_t shown_ = 0;  // rows the table has been told of
  unsigned batch_ = 0;     // set_rows calls so far
};

}  // namespace lexomir::ui
