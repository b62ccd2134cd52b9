#pragma once
// The batch window's table: one row per title, filled in as the batch's answers come. A row keeps the whole
// answer, so that the table, the exports and the kept batch all show the same thing.
#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

#include "batch/answer.h"
#include "batch/fragments.h"

namespace lexomir::ui {

enum class RowState {
  kWaiting,  // not asked yet
  kAsking,
  kAnswered,
  kStopped,  // the batch stopped before asking it
};

struct BatchRow {
  std::string title;  // UTF-8, as imported
  RowState state = RowState::kWaiting;
  std::optional<Answer> answer;
  FragmentPicture cut;     // the highlight method's fragments, drawn once when the answer comes
  bool unaskable = false;  // too long for the search: said on the row before the run
};

// Short Chinese names of the tiers: whole question, part of it, text the engine added.
QString tier_caption(FragmentTier tier);
// "北京大学〔整〕×1  北京〔分〕×2": every fragment with its tier and count.
QString cut_text(const FragmentPicture& cut);
// "完成", "无结果", "失败：…" and so on: the status in Chinese with its reason.
QString status_text(const BatchRow& row);
// An answer that did not get the title's words (blocked, unreachable, an error): worth asking again.
bool answer_failed(const Answer& answer);

class BatchModel : public QAbstractTableModel {
 public:
  enum Column { kTitle, kResult, kCut, kStatus, kColumns };

  explicit BatchModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // A new batch: every row waiting; the rows named in unaskable (in order) say before the run that the search
  // cannot ask them.
  void set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable = {});
  const std::vector<BatchRow>& rows() const { return rows_; }

  void set_asking(std::size_t row);
  void set_answer(std::size_t row, Answer answer);
  // Every row without an answer, once a run has ended: waiting after a pause, stopped after a stop, so that
  // the table never says a title is being asked when nothing asks it.
  void settle_unanswered(RowState state);

  // Rows without an answer, in order: what a batch that goes on asks.
  std::vector<std::size_t> unanswered() const;
  // Rows whose answer failed: what "retry" asks again. Their answers are cleared.
  std::vector<std::size_t> take_failed();
  int answered() const { return answered_; }
  // An answer came after the last export: an import over the rows would lose it.
  bool has_unexported_answers() const { return unexported_; }
  void mark_exported() { unexported_ = false; }
  int failed() const;

  // The row as tab-separated cells (title, result, cut, status), for pasting into a spreadsheet.
  QString row_as_tsv(std::size_t row) const;

 private:
  void changed(std::size_t row);

  std::vector<BatchRow> rows_;
  int answered_ = 0;
  bool unexported_ = false;
};

}  // namespace lexomir::ui
