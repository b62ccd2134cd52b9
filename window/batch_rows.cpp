/*
 * Holds the batch table's rows and says each one in Chinese. BatchRows moves a row from waiting
 * through asking to answered and keeps running counts of answered and failed rows, so the buttons
 * need not rescan the table. It hands back failed rows for a retry and settles unanswered ones
 * when a run ends, while the free functions turn a row into status, result, cut and clipboard
 * text.
 */
#include "window/batch_rows.h"

#include <algorithm>

#include "batch/csv_writer.h"
#include "segmentation/run_hint.h"
#include "segmentation/search_service.h"
#include "text/codepage.h"

namespace lexomir::ui {

std::string tier_caption(FragmentTier tier) {
  switch (tier) {
    case FragmentTier::kWhole:
      return "整";
    case FragmentTier::kPart:
      return "分";
    case FragmentTier::kExpansion:
      // kExpansion, and any value outside the named ones, falls out of the switch to the expansion
      // caption.
      break;
  }
  return "扩";
}

std::string cut_text(const FragmentPicture& cut) {
  std::string text;
  for (const Fragment& fragment : cut.fragments) {
    if (!text.empty()) text += "  ";
    text += gbk_to_utf8(fragment.text) + "〔" + tier_caption(fragment.tier) + "〕×" +
            std::to_string(fragment.count);
  }
  return text;
}

// Skipped and unreadable answers are never failures, so a retry leaves them alone; an asked answer
// fails when its verdict did not answer.
bool answer_failed(const Answer& answer) {
  return answer.kind == AnswerKind::kAsked && !verdict_answered(answer.report.verdict);
}

std::string status_text(const BatchRow& row) {
  switch (row.state) {
    case RowState::kWaiting:
      return row.unaskable ? unaskable_status() : "等待";
    case RowState::kAsking:
      return "正在分词…";
    case RowState::kStopped:
      return "已停止，未分词";
    case RowState::kAnswered:
      // An answered row is read from its answer below; a row without an answer still says it is
      // waiting.
      break;
  }
  if (!row.answer) return "等待";
  const Answer& answer = *row.answer;
  if (answer.kind == AnswerKind::kSkipped) return "跳过：空白标题";
  if (answer.kind == AnswerKind::kUnreadable) return "跳过：标题含有无法读取的字符";
  // run_hint's reason follows every verdict except kOk.
  const std::string reason = run_hint(answer.report);
  switch (answer.report.verdict) {
    case Verdict::kOk:
      return "完成";
    case Verdict::kNoResults:
      return "无结果：" + reason;
    case Verdict::kBlocked:
      return "被拦截：" + reason;
    default:
      return "失败：" + reason;
  }
}

std::string result_text(const BatchRow& row) { return row.answer ? gbk_to_utf8(row.answer->result) : ""; }

std::string row_tsv(const BatchRow& row) {
  return clipboard_row({row.title, result_text(row), cut_text(row.cut), status_text(row)});
}

std::string clipboard_row(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string cell = cells[i];
    // A tab or a line break inside a cell would start another cell or row in the spreadsheet.
    std::replace_if(
        cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    // Breaks become spaces first, and then the CSV writer's escape_cell applies, so the cell is
    // escaped the way the export escapes it.
    if (i > 0) line += '\t';
    line += CsvWriter::escape_cell(cell);
  }
  return line;
}

std::string unaskable_status() {
  return "不会发出：标题太长（GBK 超过 " + std::to_string(longest_question_bytes()) + " 字节，not_sent）";
}

void BatchRows::set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable) {
  rows_.clear();
  rows_.reserve(titles.size());
  for (std::string& title : titles) rows_.push_back({std::move(title), RowState::kWaiting, std::nullopt, {}});
  // Indices past the last title are ignored.
  for (const std::size_t row : unaskable) {
    if (row < rows_.size()) rows_[row].unaskable = true;
  }
  answered_ = 0;
  failed_ = 0;
  unexported_ = false;
}

bool BatchRows::set_asking(std::size_t row) {
  // A row that already has an answer is not set back to asking.
  if (row >= rows_.size() || rows_[row].answer) return false;
  rows_[row].state = RowState::kAsking;
  return true;
}

bool BatchRows::set_answer(std::size_t row, Answer answer) {
  if (row >= rows_.size()) return false;
  BatchRow& target = rows_[row];
  // The counters follow the answer being replaced. When a row's failed answer is replaced by a
  // good one, answered_ stays as it is and failed_ drops by one, while a first answer that fails
  // raises both.
  if (!target.answer) ++answered_;
  if (target.answer && answer_failed(*target.answer)) --failed_;
  if (answer_failed(answer)) ++failed_;
  unexported_ = true;
  // The cut is drawn only for an asked highlight answer; any other answer clears the picture the
  // row had before.
  target.cut = answer.method == BatchMethod::kHighlight && answer.kind == AnswerKind::kAsked
                   ? picture_fragments(answer.question, answer.report.fragment_list)
                   : FragmentPicture{};
  target.answer = std::move(answer);
  target.state = RowState::kAnswered;
  return true;
}

std::vector<std::size_t> BatchRows::settle_unanswered(RowState state) {
  std::vector<std::size_t> changed;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    // Rows already in the given state are left out, so only the rows that changed are returned.
    if (!rows_[row].answer && rows_[row].state != state) {
      rows_[row].state = state;
      changed.push_back(row);
    }
  }
  return changed;
}

std::vector<std::size_t> BatchRows::unanswered() const {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (!rows_[row].answer) rows.push_back(row);
  }
  return rows;
}

std::vector<std::size_t> BatchRows::take_failed() {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    BatchRow& target = rows_[row];
    if (target.answer && answer_failed(*target.answer)) {
      // Clearing the answer and the cut and taking both counters down keeps answered_ and failed_
      // equal to the rows' counts; unexported_ is left as it was.
      target.answer.reset();
      target.cut = {};
      target.state = RowState::kWaiting;
      --answered_;
      --failed_;
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace lexomir::ui
