#pragma once
// The summary of a batch window's rows, kept up to date as answers come: one answer costs the work of that
// title alone, not of the batch, so a window can follow a batch of ten thousand titles live. Both windows'
// views and the workbook export read their summary through here, so they count the same titles.
#include <cstddef>
#include <optional>
#include <vector>

#include "batch/cut_summary.h"
#include "window/batch_rows.h"

namespace lexomir::ui {

// The title as the summary counts it, when its answer is one (ok or no results); nothing for a row without
// an answer, or with a failed, blocked or skipped one. index is the row's place, 0-based.
std::optional<TitleCut> counted_title(const BatchRow& row, std::size_t index);

// How many rows the summary leaves out, and why: it counts only answered titles and says the rest.
struct UncountedRows {
  int failed = 0;      // failed, blocked, partial or skipped answers
  int unanswered = 0;  // not asked yet, or stopped before their turn
};
UncountedRows uncounted_rows(const std::vector<BatchRow>& rows);

class BatchSummary {
 public:
  // Target keywords in GBK; a change counts every row again (the keywords are checked per title).
  void set_keywords(TextArray keywords, const std::vector<BatchRow>& rows);
  const TextArray& keywords() const { return keywords_; }

  // Row `index` changed. An answer new to the summary is added alone; a row already counted that changed
  // (an answer taken back or replaced) makes the summary count every row again, which happens only when a
  // user acts, never per answer of a run.
  void row_changed(const std::vector<BatchRow>& rows, std::size_t index);
  // A new set of rows, or rows changed beyond telling which.
  void rebuild(const std::vector<BatchRow>& rows);

  const CutSummary& summary() const { return summary_; }
  // Bumped on every change, so a view can tell whether what it shows is stale.
  unsigned long version() const { return version_; }

 private:
  TextArray keywords_;
  CutSummary summary_;
  std::vector<bool> counted_;
  unsigned long version_ = 0;
};

}  // namespace lexomir::ui
