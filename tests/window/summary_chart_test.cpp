// The summary's chart as geometry, and the summary following a batch's rows one answer at a time.
#include "window/summary_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/codepage.h"
#include "window/batch_rows.h"
#include "window/batch_summary.h"

namespace lexomir::ui {
namespace {

// Ten pixels for every character, whatever it is: easy to reckon with.
int ten_a_character(const std::string& utf8) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per
  // character; "二手房" is 9 bytes, 3 characters, 30 px.
  int characters = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return 10 * characters;
}

// A plain word bar: a single titles part, not weak, with an empty tip.
BarValues word_bar(const char* label, long titles) {
  return {label, false, {{BarPart::kTitles, titles}}, {}};
}

TEST(SummaryChart, TickStepsAreOneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    long max;
    long step;
  } cases[] = {{0, 0},  {1, 1},   {5, 1},   {6, 2},        {11, 2},      {12, 5},
               {25, 5}, {30, 10}, {99, 20}, {10000, 2000}, {12000, 5000}};
  for (const auto& c : cases) EXPECT_EQ(tick_step(c.max), c.step) << "max " << c.max;
}

TEST(SummaryChart, BarsRunFromOneLabelColumnAndTheWidestFillsThePlot) {
  ChartStyle style;
  style.width = 300;
  style.line_height = 20;
  style.bar_height = 14;
  style.bar_gap = 4;
  style.padding = 10;
  style.text_gap = 5;
  style.max_label_width = 60;
  const std::vector<BarSeries> series{
      {"词频", {word_bar("出售", 40), word_bar("二手房", 10), word_bar("一个很长很长的词", 3)}, false, ""}};
  const SummaryChart chart = lay_out_chart(series, style, ten_a_character);

  ASSERT_EQ(chart.sections.size(), 1u);
  const ChartSection& section = chart.sections[0];
  ASSERT_EQ(section.bars.size(), 3u);
  EXPECT_EQ(chart.bar_count(), 3u);
  // The longest label (80 px) is held to 60; the values' column is as wide as "40".
  const int plot_x = 10 + 60 + 5;
  // From the width of 300, take the right padding of 10, 20 px for the value "40", the 5 px gap
  // before it and plot_x: 300 − 10 − 20 − 5 − 75 = 190.
  const int plot_width = 300 - 10 - 20 - 5 - plot_x;
  EXPECT_EQ(section.plot.x, plot_x);
  EXPECT_EQ(section.plot.width, plot_width);
  EXPECT_EQ(section.axis_max, 40);

  const struct {
    int length;
    std::string value;
  } expected[] = {{plot_width, "40"}, {(plot_width * 10 + 20) / 40, "10"}, {(plot_width * 3 + 20) / 40, "3"}};
  int y = 10 + 20 + 5;  // below the title
  for (std::size_t i = 0; i < 3; ++i) {
    const ChartBar& bar = section.bars[i];
    SCOPED_TRACE(bar.values.label);
    EXPECT_EQ(bar.label_box.x, 10);
    EXPECT_EQ(bar.label_box.width, 60);
    EXPECT_EQ(bar.label_box.y, y);
    EXPECT_EQ(bar.bar_box.x, plot_x);
    // (20 − 14) / 2 = 3.
    EXPECT_EQ(bar.bar_box.y, y + 3);  // a 14 px bar centred in a 20 px row
    EXPECT_EQ(bar.bar_box.width, expected[i].length);
    EXPECT_EQ(bar.value_text, expected[i].value);
    EXPECT_EQ(bar.value_box.x, plot_x + expected[i].length + 5);
    ASSERT_EQ(bar.segments.size(), 1u);
    EXPECT_EQ(bar.segments[0].box.width, expected[i].length);
    // Rows are line_height plus bar_gap apart, 24 px, so after three rows y = 35 + 72 = 107.
    y += 20 + 4;
  }
  // Ticks every 10 from 0 to 40, the last at the plot's right edge.
  ASSERT_EQ(section.ticks.size(), 5u);
  EXPECT_EQ(section.ticks.front().x, plot_x);
  EXPECT_EQ(section.ticks.back().x, plot_x + plot_width);
  EXPECT_EQ(section.ticks[2].text, "20");
  EXPECT_EQ(section.tick_text_y, y);
  // The tick labels take one more line below the rows, then the bottom padding: 107 + 20 + 10 =
  // 137.
  EXPECT_EQ(chart.height, y + 20 + 10);
}

TEST(SummaryChart, AKeywordsBarIsItsPartsEndToEndWithoutGapsAndALegendNamesThem) {
  ChartStyle style;
  style.width = 413;  // a plot width that does not divide evenly
  // Both bars total 3; the first has three parts of 1 each, and the second has zero parts that
  // must be dropped, leaving two segments.
  const BarValues cut_often{
      "二手房", false, {{BarPart::kWhole, 1}, {BarPart::kCutApart, 1}, {BarPart::kNotHighlighted, 1}}, {}};
  const BarValues with_no_cut{
      "房",
      true,
      {{BarPart::kWhole, 0}, {BarPart::kCutApart, 2}, {BarPart::kNotHighlighted, 0}, {BarPart::kNoCut, 1}},
      {}};
  const SummaryChart chart =
      lay_out_chart({{"目标关键词", {cut_often, with_no_cut}, true, ""}}, style, ten_a_character);
  const ChartSection& section = chart.sections.at(0);

  std::vector<BarPart> named;
  for (const ChartLegendEntry& entry : section.legend) named.push_back(entry.part);
  EXPECT_EQ(named, (std::vector<BarPart>{BarPart::kWhole, BarPart::kCutApart, BarPart::kNotHighlighted,
                                         BarPart::kNoCut}));
  for (const ChartBar& bar : section.bars) {
    SCOPED_TRACE(bar.values.label);
    int x = bar.bar_box.x;
    // The segments must tile the bar exactly, with no gap or overlap, even when the plot width
    // does not divide by 3, so the last segment ends on the bar's right edge.
    for (const ChartSegment& segment : bar.segments) {
      EXPECT_EQ(segment.box.x, x);
      EXPECT_GT(segment.value, 0);  // an empty part draws nothing
      x += segment.box.width;
    }
    EXPECT_EQ(x, bar.bar_box.x + bar.bar_box.width);
    EXPECT_EQ(bar.value_text, "3");
  }
  EXPECT_EQ(section.bars[1].segments.size(), 2u);
  // Both bars total 3, which is also the axis maximum, so the first bar spans the whole plot.
  EXPECT_EQ(section.bars[0].bar_box.width, section.plot.width);
}

TEST(SummaryChart, ANarrowViewKeepsSomePlotAndAnEmptyChartSaysWhy) {
  ChartStyle style;
  style.width = 50;
  // At width 50 the 80 px label and the value column leave no room, yet the plot still keeps at
  // least min_plot_width, and the one bar fills it.
  const SummaryChart narrow =
      lay_out_chart({{"词频", {word_bar("一个很长很长的词", 7)}, false, ""}}, style, ten_a_character);
  EXPECT_GE(narrow.sections.at(0).plot.width, style.min_plot_width);
  EXPECT_EQ(narrow.sections.at(0).bars.at(0).bar_box.width, narrow.sections.at(0).plot.width);

  // An empty CutSummary gives only the word series, with no bars and a note; laid out, it has no
  // ticks, and the note takes one line.
  const std::vector<BarSeries> none = chart_series(CutSummary{});
  ASSERT_EQ(none.size(), 1u);  // no keywords: no keyword chart
  EXPECT_TRUE(none[0].bars.empty());
  EXPECT_EQ(none[0].note, "还没有已回答的标题。");
  const SummaryChart empty = lay_out_chart(none, ChartStyle{}, ten_a_character);
  EXPECT_TRUE(empty.sections.at(0).ticks.empty());
  EXPECT_EQ(empty.sections.at(0).note_box.height, ChartStyle{}.line_height);
}

// Builds a kPart fragment of the given text, converted to GBK, with the given count.
Fragment part(const char* text, int count = 1) { return {utf8_to_gbk(text), count, 1, FragmentTier::kPart}; }

TEST(SummaryChart, TheBarsComeFromTheSummary) {
  CutSummary summary({utf8_to_gbk("二手房"), utf8_to_gbk("房"), utf8_to_gbk("别墅")});
  summary.add({1, utf8_to_gbk("二手房出售"), BatchMethod::kHighlight, {part("二手房", 3), part("出售")}, {}});
  summary.add({2,
               utf8_to_gbk("二手房源出售"),
               BatchMethod::kHighlight,
               {part("二手"), part("房源"), part("出售")},
               {}});
  summary.add({3, utf8_to_gbk("二手房"), BatchMethod::kKeywords, {}, {utf8_to_gbk("二手房")}});

  // With 2 and 2 passed, each chart holds two bars; the third keyword is not drawn and is
  // mentioned in the note instead.
  const std::vector<BarSeries> series = chart_series(summary, 2, 2);
  ASSERT_EQ(series.size(), 2u);
  const BarSeries& words = series[0];
  ASSERT_EQ(words.bars.size(), 2u);
  EXPECT_EQ(words.bars[0].label, "二手房");  // 2 titles, as 出售, but 4 times to its 2
  EXPECT_EQ(words.bars[0].total(), 2);
  EXPECT_EQ(words.bars[1].label, "出售");
  EXPECT_NE(words.title.find("共 4 个"), std::string::npos);

  const BarSeries& keywords = series[1];
  EXPECT_TRUE(keywords.legend);
  ASSERT_EQ(keywords.bars.size(), 2u);  // the third is left to the table, and said
  EXPECT_NE(keywords.note.find("另有 1 个关键词"), std::string::npos);
  const BarValues& second_hand = keywords.bars[0];
  // The keyword bar lists all four parts, zeros included, whereas the laid-out chart drops empty
  // parts from its segments.
  EXPECT_EQ(second_hand.parts, (std::vector<std::pair<BarPart, long>>{{BarPart::kWhole, 1},
                                                                      {BarPart::kCutApart, 1},
                                                                      {BarPart::kNotHighlighted, 0},
                                                                      {BarPart::kNoCut, 1}}));
  EXPECT_FALSE(second_hand.weak);
  // 房 is marked weak and its tip carries kWeakKeywordNote, while 二手房 is not weak.
  EXPECT_TRUE(keywords.bars[1].weak);
  EXPECT_NE(keywords.bars[1].tip.find(kWeakKeywordNote), std::string::npos);
}

// A highlight-method answer with the title and fragments converted to GBK and the given verdict.
Answer highlighted(const char* title, std::vector<const char*> fragments, Verdict verdict = Verdict::kOk) {
  Answer answer;
  answer.method = BatchMethod::kHighlight;
  answer.question = utf8_to_gbk(title);
  answer.report.verdict = verdict;
  for (const char* fragment : fragments) answer.report.fragment_list.push_back(utf8_to_gbk(fragment));
  return answer;
}

// What a summary counted, in a form two summaries can be compared by.
std::string counted(const CutSummary& summary) {
  // Answered count, then each top word as titles/total and each keyword as whole,cut_apart, all in
  // one string so a mismatch prints readably.
  std::string out = std::to_string(summary.answered()) + ":";
  for (const WordTally& word : summary.top_words())
    out +=
        gbk_to_utf8(word.word) + "=" + std::to_string(word.titles) + "/" + std::to_string(word.total) + " ";
  for (const KeywordTally& keyword : summary.keywords())
    out += gbk_to_utf8(keyword.keyword) + "=" + std::to_string(keyword.whole) + "," +
           std::to_string(keyword.cut_apart) + " ";
  return out;
}

TEST(BatchSummary, FollowsTheRowsOneAnswerAtATimeAsARebuildWouldCountThem) {
  BatchRows rows;
  rows.set_titles({"二手房出售", "二手房源出售", "别墅出租", "二手房"});
  BatchSummary following;
  // following is updated one row at a time while rebuilt is counted from scratch over the same
  // rows, and the two must agree.
  following.set_keywords({utf8_to_gbk("二手房")}, rows.rows());
  EXPECT_EQ(following.summary().answered(), 0);

  const auto answer = [&](std::size_t row, Answer given) {
    rows.set_answer(row, std::move(given));
    following.row_changed(rows.rows(), row);
  };
  // Answers arrive out of row order, and marking a row as asking must leave the counts alone.
  answer(1, highlighted("二手房源出售", {"二手", "房源", "出售"}));
  rows.set_asking(0);
  following.row_changed(rows.rows(), 0);  // asking changes nothing counted
  answer(0, highlighted("二手房出售", {"二手房", "出售", "出售"}));
  // A blocked answer is not counted; it shows up as failed in uncounted_rows, and row 3, never
  // answered, as unanswered.
  answer(2, highlighted("别墅出租", {}, Verdict::kBlocked));  // said, never counted
  EXPECT_EQ(following.summary().answered(), 2);
  EXPECT_EQ(uncounted_rows(rows.rows()).failed, 1);
  EXPECT_EQ(uncounted_rows(rows.rows()).unanswered, 1);

  BatchSummary rebuilt;
  rebuilt.set_keywords({utf8_to_gbk("二手房")}, rows.rows());
  EXPECT_EQ(counted(following.summary()), counted(rebuilt.summary()));
  // whole comes from row 0's 二手房 fragment, and cut_apart from row 1, where the title was split
  // into 二手 and 房源.
  EXPECT_EQ(following.summary().keywords().at(0).whole, 1);
  EXPECT_EQ(following.summary().keywords().at(0).cut_apart, 1);

  // A counted row that changes is taken back out: the summary never counts one title twice.
  const unsigned long before = following.version();
  // Re-answering row 0 with one fragment replaces its earlier counts rather than adding to them,
  // so answered stays 2.
  answer(0, highlighted("二手房出售", {"二手房出售"}));
  EXPECT_GT(following.version(), before);
  rebuilt.rebuild(rows.rows());
  EXPECT_EQ(counted(following.summary()), counted(rebuilt.summary()));
  EXPECT_EQ(following.summary().answered(), 2);

  // New rows, fewer of them: counted from scratch, never read past the end.
  rows.set_titles({"出售"});
  // The rows were replaced by a single unanswered row; a change reported at index 0 recounts from
  // scratch instead of using the old four rows, giving 0.
  following.row_changed(rows.rows(), 0);
  EXPECT_EQ(following.summary().answered(), 0);
}

}  // namespace
}  // namespace lexomir::ui
