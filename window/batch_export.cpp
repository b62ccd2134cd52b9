/*
 * Builds what the batch window exports from its rows. batch_sheets lays out the titles and words
 * sheets, then appends the summary sheets that summary_sheets builds from a CutSummary. batch_csv
 * writes the answered rows with the command-line tool's CSV writer. export_workbook and export_csv
 * first take an OutputLock on the path and give back its refusal when it is not taken.
 */
#include "window/batch_export.h"

#include <map>

#include "batch/csv_writer.h"
#include "batch/cut_summary.h"
#include "batch/cut_summary_table.h"
#include "batch/output_lock.h"
#include "platform/files/files.h"
#include "text/codepage.h"

namespace lexomir::ui {
namespace {

// Any tier other than kWhole and kPart, kExpansion included, is shown as 扩展.
std::string tier_words(FragmentTier tier) {
  switch (tier) {
    case FragmentTier::kWhole:
      return "整句";
    case FragmentTier::kPart:
      return "部分";
    case FragmentTier::kExpansion:
      break;
  }
  return "扩展";
}

std::string method_words(const Answer& answer) {
  return answer.method == BatchMethod::kHighlight ? "百度搜索分词" : "百度知道分词";
}

// A summary table as a sheet of its own, with the chart a spreadsheet program draws of its first rows.
WorkbookSheet summary_sheet(const SummaryTable& table) {
  WorkbookSheet sheet{table.name, {}, {}};
  for (const SummaryColumn& column : table.columns) sheet.header.push_back(column.caption);
  // A value with a number becomes a numeric cell; every other value stays text.
  for (const std::vector<SummaryValue>& values : table.rows) {
    std::vector<WorkbookCell> cells;
    for (const SummaryValue& value : values)
      cells.push_back(value.number ? WorkbookCell::of_number(static_cast<double>(*value.number))
                                   : WorkbookCell(value.text));
    sheet.rows.push_back(std::move(cells));
  }
  sheet.chart =
      WorkbookChart{table.name,  table.chart_values.size() > 1, table.chart_labels, table.chart_values,
                    kChartWords, table.columns.size() + 1};
  return sheet;
}

}  // namespace

std::vector<WorkbookSheet> summary_sheets(const std::vector<BatchRow>& rows, const TextArray& keywords) {
  CutSummary summary(keywords);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const HeldAnswer& answer = rows[i].answer;
    // A row counts as answered only when it holds an answer of kind kAsked whose verdict
    // verdict_answered accepts; every other row is still counted, as unanswered.
    if (!answer || answer->kind != AnswerKind::kAsked || !verdict_answered(answer->report.verdict)) {
      summary.add_unanswered();
      continue;
    }
    // The row's 1-based place in the table goes with its method, cut fragments and words.
    summary.add({i + 1, answer->question, answer->method, rows[i].cut.fragments, answer->words});
  }
  std::vector<WorkbookSheet> sheets;
  // The keyword table comes first, and only when keywords are given; the word table is always
  // made.
  if (!keywords.empty()) sheets.push_back(summary_sheet(keyword_table(summary)));
  sheets.push_back(summary_sheet(word_table(summary)));
  return sheets;
}

std::vector<WorkbookSheet> batch_sheets(const std::vector<BatchRow>& rows) {
  WorkbookSheet titles{"标题", {"标题", "分词结果", "切分", "状态", "方式"}, {}};
  WorkbookSheet words{"词", {"标题", "词", "来源", "次数", "层级"}, {}};
  for (const BatchRow& row : rows) {
    const std::string status = status_text(row);
    // A row without an answer keeps its title and status, leaves the other cells empty and adds
    // nothing to the words sheet.
    if (!row.answer) {
      titles.rows.push_back({row.title, "", "", status, ""});
      continue;
    }
    const Answer& answer = *row.answer;
    titles.rows.push_back(
        {row.title, gbk_to_utf8(answer.result), cut_text(row.cut), status, method_words(answer)});
    // How often each word was met: times highlighted, or question pages that named it.
    std::map<Text, int> counts;
    // Fragment counts are the base and each page naming a word adds one: a fragment seen 3 times
    // that two pages name counts 5. A fragment text repeated in the cut keeps the last one's
    // count.
    for (const Fragment& fragment : row.cut.fragments) counts[fragment.text] = fragment.count;
    for (const PageReport& page : answer.report.pages) {
      for (const Text& word : page.words) ++counts[word];
    }
    for (const Text& word : answer.words) {
      const auto it = counts.find(word);
      words.rows.push_back({row.title, gbk_to_utf8(word), "结果",
                            it == counts.end() ? WorkbookCell() : WorkbookCell::of_number(it->second), ""});
    }
    for (const Fragment& fragment : row.cut.fragments) {
      words.rows.push_back({row.title, gbk_to_utf8(fragment.text), "切分",
                            WorkbookCell::of_number(fragment.count), tier_words(fragment.tier)});
    }
  }
  std::vector<WorkbookSheet> sheets{std::move(titles), std::move(words)};
  // summary_sheets gets no keywords here, so only the word table's sheet follows.
  for (WorkbookSheet& sheet : summary_sheets(rows)) sheets.push_back(std::move(sheet));
  return sheets;
}

WorkbookWritten export_workbook(const std::string& path, const std::vector<BatchRow>& rows) {
  OutputLock lock(path);
  // A path the lock refuses is not written; the message is the lock's own and the count is 0.
  if (!lock.locked()) return {false, lock.refusal_for_window(path), 0};
  lock.release_file();
  return write_workbook(path, batch_sheets(rows));
}

std::string batch_csv(const std::vector<BatchRow>& rows) {
  const CsvWriter writer(TerminalEncoding::kUtf8);
  std::string csv = writer.head();
  // The index is the row's place in the table: a run that went on after a pause numbered only its own part.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Unanswered rows are left out but still advance i: when the first row is unanswered, the
    // second is written with index 2.
    if (!rows[i].answer) continue;
    // A copy, so renumbering leaves the row's stored answer as it was.
    Answer answer = *rows[i].answer;
    answer.index = i + 1;
    csv += writer.record(answer);
  }
  return csv;
}

bool export_csv(const std::string& path, const std::vector<BatchRow>& rows, std::string& error) {
  OutputLock lock(path);
  if (!lock.locked()) {
    error = lock.refusal_for_window(path);
    return false;
  }
  lock.release_file();
  return platform::replace_content(path, batch_csv(rows),
                                   {platform::LinkHandling::kReplaceTarget, std::nullopt}, error);
}

}  // namespace lexomir::ui
