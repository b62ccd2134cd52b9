/*
 * Builds the batch table's fixed column list once, on its first call, and maps a row to the text
 * of each column's cell and to the tone its status is drawn in.
 */
#include "window/batch_table.h"

namespace lexomir::ui {

const std::array<BatchColumnLook, kBatchColumns>& batch_columns() {
  static const std::array<BatchColumnLook, kBatchColumns> columns = {{
      {BatchColumn::kTitle, "标题", 200},
      {BatchColumn::kResult, "分词结果", 220},
      {BatchColumn::kCut, "切分（层级 × 次数）", 380},
      {BatchColumn::kStatus, "状态", 140},
  }};
  return columns;
}

std::string cell_text(const BatchRow& row, BatchColumn column) {
  switch (column) {
    case BatchColumn::kTitle:
      return row.title;
    case BatchColumn::kResult:
      return result_text(row);
    case BatchColumn::kCut:
      return cut_text(row.cut);
    case BatchColumn::kStatus:
      break;
  }
  // kStatus breaks out of the switch, so the status column, and any value outside the enumeration,
  // gets the status text.
  return status_text(row);
}

StatusTone status_tone(const BatchRow& row) {
  if (!row.answer) return StatusTone::kPlain;
  // An answer that was not asked is skipped before its verdict is looked at.
  if (row.answer->kind != AnswerKind::kAsked) return StatusTone::kSkipped;
  if (row.answer->report.verdict == Verdict::kOk) return StatusTone::kDone;
  if (answer_failed(*row.answer)) return StatusTone::kFailed;
  return StatusTone::kPlain;
}

}  // namespace lexomir::ui
