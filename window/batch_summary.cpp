/*
 * Keeps a CutSummary in step with the rows. counted_ marks which rows are already in the summary,
 * so a new answer is added on its own, while a change to a row already counted, or a change in the
 * number of rows, counts every row again with the current keywords.
 */
#include "window/batch_summary.h"

namespace lexomir::ui {

std::optional<TitleCut> counted_title(const BatchRow& row, std::size_t index) {
  const HeldAnswer& answer = row.answer;
  // Only an asked answer whose verdict counts as answered is summarised.
  if (!answer || answer->kind != AnswerKind::kAsked || !verdict_answered(answer->report.verdict))
    return std::nullopt;
  // The title's number is 1-based: row 0 becomes 1.
  return TitleCut{index + 1, answer->question, answer->method, row.cut.fragments, answer->words};
}

UncountedRows uncounted_rows(const std::vector<BatchRow>& rows) {
  UncountedRows uncounted;
  for (const BatchRow& row : rows) {
    if (!row.answer) {
      ++uncounted.unanswered;
    } else if (row.answer->kind != AnswerKind::kAsked || !verdict_answered(row.answer->report.verdict)) {
      ++uncounted.failed;
    }
  }
  return uncounted;
}

void BatchSummary::set_keywords(TextArray keywords, const std::vector<BatchRow>& rows) {
  keywords_ = std::move(keywords);
  rebuild(rows);
}

void BatchSummary::row_changed(const std::vector<BatchRow>& rows, std::size_t index) {
  if (index >= rows.size()) return;
  // The row count changed, so the flags no longer line up with the rows.
  if (counted_.size() != rows.size()) {
    rebuild(rows);
    return;
  }
  // An answer already added cannot be taken out of the summary, so everything is counted again.
  if (counted_[index]) {
    rebuild(rows);
    return;
  }
  std::optional<TitleCut> title = counted_title(rows[index], index);
  if (!title) return;
  summary_.add(*title);
  counted_[index] = true;
  ++version_;
}

void BatchSummary::rebuild(const std::vector<BatchRow>& rows) {
  summary_ = CutSummary(keywords_);
  counted_.assign(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::optional<TitleCut> title = counted_title(rows[i], i);
    if (!title) continue;
    summary_.add(*title);
    counted_[i] = true;
  }
  // Bumped even when no row was counted, since the keywords or the rows may have changed.
  ++version_;
}

}  // namespace lexomir::ui
