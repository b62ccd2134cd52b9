// What following a batch's summary costs the window, and what its sheets cost the export. A batch of
// realistic highlight answers (three pieces a title, some titles highlighted whole, some expansions, 20
// target keywords) at 1,000 and 10,000 titles:
// - one more answer taken into the rows and the summary, and the chart's bars and layout made again; beside
//   it, the same summary counted again from every row, as a window without the incremental summary would;
// - the window's refresh of the summary's views (the chart laid out and drawn, both tables), which runs a
//   few times a second at most while answers arrive;
// - the workbook written with its summary sheets (目标关键词, 词频) beside the same rows without them.
// A frame at 60 Hz is 16 ms; the export's two sheets should cost under a second.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/bar_chart_widget.h"
#include "app/batch_model.h"
#include "app/batch_summary_panel.h"
#include "app/gbk_string.h"
#include "tests/support/temp_folder.h"
#include "window/batch_export.h"
#include "window/batch_summary.h"
#include "window/summary_chart.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A two-character GBK word for every n, from the first levels of the table.
lexomir::Text word(int n) {
  constexpr int kCharacters = 39 * 94;
  lexomir::Text text;
  for (const int k : {n % kCharacters, (n / kCharacters * 7 + n % 37 + 1) % kCharacters}) {
    text += static_cast<char>(0xB0 + k / 94);
    text += static_cast<char>(0xA1 + k % 94);
  }
  return text;
}

constexpr int kVocabulary = 5000;

// Title n: three words of the vocabulary, as the engine highlights them; every fifth highlighted whole as
// well, every seventh with an expansion.
lexomir::Answer answer(int n) {
  lexomir::Answer made;
  made.kind = lexomir::AnswerKind::kAsked;
  made.method = lexomir::BatchMethod::kHighlight;
  made.report.verdict = lexomir::Verdict::kOk;
  const lexomir::Text pieces[] = {word((n * 13) % kVocabulary), word((n * 29 + 7) % kVocabulary),
                                  word((n * 31 + 11) % 200)};
  made.question = pieces[0] + pieces[1] + pieces[2];
  if (n % 5 == 0) made.report.fragment_list.push_back(made.question);
  for (const lexomir::Text& piece : pieces) {
    made.report.fragment_list.push_back(piece);
    made.report.fragment_list.push_back(piece);
  }
  if (n % 7 == 0) made.report.fragment_list.push_back(word(kVocabulary + n % 300));
  made.words = {pieces[0], pieces[1], pieces[2]};
  for (const lexomir::Text& piece : pieces) made.result += piece + "\xA3\xBB";
  return made;
}

lexomir::TextArray keywords() {
  lexomir::TextArray list;
  for (int i = 0; i < 10; ++i) list.push_back(word(i * 3));                      // single pieces
  for (int i = 0; i < 10; ++i) list.push_back(word(i * 13) + word(i * 29 + 7));  // two pieces: cut apart
  return list;
}

int measure(const std::string& utf8) { return static_cast<int>(utf8.size()) * 4; }

std::vector<std::string> titles_of(int count) {
  std::vector<std::string> titles;
  for (int n = 0; n < count; ++n) titles.push_back("title " + std::to_string(n));
  return titles;
}

struct Figures {
  double one_answer_ms = 0;  // into the rows and the summary, and the chart made again
  double recount_ms = 0;     // the summary counted from every row, and the chart made again
  double refresh_ms = 0;     // the window's views of the summary brought up to date
  double rows_export_ms = 0;
  double full_export_ms = 0;
};

Figures measure_at(int titles, const std::string& folder) {
  Figures figures;
  constexpr int kExtra = 200;  // answers timed one by one past the batch's size
  lexomir::ui::BatchRows rows;
  rows.set_titles(titles_of(titles + kExtra));
  lexomir::ui::BatchSummary summary;
  summary.set_keywords(keywords(), rows.rows());
  for (int n = 0; n < titles; ++n) {
    rows.set_answer(static_cast<std::size_t>(n), answer(n));
    summary.row_changed(rows.rows(), static_cast<std::size_t>(n));
  }

  std::vector<double> one;
  std::size_t bars = 0;
  for (int n = titles; n < titles + kExtra; ++n) {
    const auto start = Clock::now();
    rows.set_answer(static_cast<std::size_t>(n), answer(n));
    summary.row_changed(rows.rows(), static_cast<std::size_t>(n));
    const lexomir::ui::SummaryChart chart =
        lexomir::ui::lay_out_chart(lexomir::ui::chart_series(summary.summary()), {}, measure);
    one.push_back(ms_since(start));
    bars = chart.bar_count();
  }
  figures.one_answer_ms = median(one);
  if (bars != lexomir::kChartWords + keywords().size()) std::fprintf(stderr, "unexpected bars: %zu\n", bars);

  std::vector<double> recount;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    summary.rebuild(rows.rows());
    const lexomir::ui::SummaryChart chart =
        lexomir::ui::lay_out_chart(lexomir::ui::chart_series(summary.summary()), {}, measure);
    recount.push_back(ms_since(start));
  }
  figures.recount_ms = median(recount);

  // The window's own views over a model holding the same rows.
  lexomir::ui::BatchRows shown_rows;
  shown_rows.set_titles(titles_of(titles));
  for (int n = 0; n < titles; ++n) shown_rows.set_answer(static_cast<std::size_t>(n), answer(n));
  lexomir::ui::BatchModel model(shown_rows);
  lexomir::ui::BatchSummaryPanel panel(model);
  panel.resize(500, 700);
  panel.set_keywords_text([] {
    QStringList lines;
    for (const lexomir::Text& keyword : keywords()) lines << lexomir::ui::from_gbk(keyword);
    return lines.join('\n');
  }());
  std::vector<double> refresh;
  for (int i = 0; i < 9; ++i) {
    const auto start = Clock::now();
    panel.refresh_now();
    // As a paint would draw it: the whole chart, not only the part scrolled into view.
    if (panel.chart()->image().isNull()) std::fprintf(stderr, "no chart drawn\n");
    refresh.push_back(ms_since(start));
  }
  figures.refresh_ms = median(refresh);

  const std::vector<lexomir::ui::BatchRow> answered(rows.rows().begin(), rows.rows().begin() + titles);
  std::vector<double> rows_only;
  std::vector<double> full;
  for (int i = 0; i < 3; ++i) {
    auto start = Clock::now();
    std::vector<lexomir::WorkbookSheet> sheets = lexomir::ui::batch_sheets(answered, keywords());
    sheets.resize(2);  // 标题 and 词 only
    lexomir::write_workbook(folder + "/rows.xlsx", sheets);
    rows_only.push_back(ms_since(start));
    start = Clock::now();
    lexomir::ui::export_workbook(folder + "/full.xlsx", answered, keywords());
    full.push_back(ms_since(start));
  }
  figures.rows_export_ms = median(rows_only);
  figures.full_export_ms = median(full);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  lexomir::testing::TempDir folder;
  const Figures small = measure_at(1000, folder.path());
  const Figures large = measure_at(10000, folder.path());
  for (const auto& [titles, figures] : {std::pair{1000, small}, std::pair{10000, large}}) {
    std::printf(
        "summary %d titles: one answer + chart %.3f ms (counting every row again %.1f ms); views refreshed "
        "%.1f ms; export %.0f ms with the summary sheets, %.0f ms without (sheets +%.0f ms)\n",
        titles, figures.one_answer_ms, figures.recount_ms, figures.refresh_ms, figures.full_export_ms,
        figures.rows_export_ms, figures.full_export_ms - figures.rows_export_ms);
  }
  std::printf(
      "summary: at 10,000 titles one answer + chart %.3f ms (x%.3f of counting every row again; x%.1f of "
      "1,000 titles), views refreshed and the chart drawn %.1f ms (target 16); the two summary sheets +%.0f "
      "ms on an export of "
      "%.0f ms (target under 1000)\n",
      large.one_answer_ms, large.one_answer_ms / large.recount_ms, large.one_answer_ms / small.one_answer_ms,
      large.refresh_ms, large.full_export_ms - large.rows_export_ms, large.full_export_ms);
  return 0;
}
