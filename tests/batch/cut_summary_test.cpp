/*
 * Tests how CutSummary tallies a batch and how the tables are built from those tallies. A summary
 * takes the keyword list, then one TitleCut per answered title and a count of unanswered ones.
 * From these it reports, for each keyword, how the titles holding it were cut, and it ranks the
 * words the answers produced. keyword_table and word_table turn those tallies into rows. Text is
 * written as UTF-8 and converted to GBK going in, then back to UTF-8 for the comparisons.
 */
#include "batch/cut_summary.h"
#include "batch/cut_summary_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "text/codepage.h"

namespace lexomir::testing {
namespace {

// The text is converted to GBK, the caller's count and tier are kept, and the third field is
// always 1.
Fragment fragment(const char* text, int count, FragmentTier tier) {
  return {utf8_to_gbk(text), count, 1, tier};
}

// The last field stays empty here; a keywords answer fills it instead, as title 5 in small_batch
// does.
TitleCut highlight(std::size_t index, const char* title, std::vector<Fragment> fragments) {
  return {index, utf8_to_gbk(title), BatchMethod::kHighlight, std::move(fragments), {}};
}

// Three highlighted titles, one asked for its question keywords, and one that failed.
CutSummary small_batch() {
  // The short form, the long form and a one-character keyword; keywords() reports them in this
  // order.
  CutSummary summary({utf8_to_gbk("二手房"), utf8_to_gbk("二手房源"), utf8_to_gbk("房")});
  summary.add(
      highlight(1, "二手房出售",
                {fragment("二手房", 3, FragmentTier::kPart), fragment("出售", 1, FragmentTier::kPart)}));
  summary.add(
      highlight(2, "二手房源出售",
                {fragment("二手", 2, FragmentTier::kPart), fragment("房源", 1, FragmentTier::kPart),
                 fragment("出售", 2, FragmentTier::kPart), fragment("卖房", 1, FragmentTier::kExpansion)}));
  // Title 3 carries an empty fragment, yet top_words returns only five words, so an empty text is
  // not counted as a word.
  summary.add(highlight(3, "出售",
                        {fragment("出售", 4, FragmentTier::kWhole), fragment("", 1, FragmentTier::kPart)}));
  summary.add(
      {5, utf8_to_gbk("二手房源"), BatchMethod::kKeywords, {}, {utf8_to_gbk("二手"), utf8_to_gbk("出售")}});
  // Counted as unanswered without any index.
  summary.add_unanswered();
  return summary;
}

TEST(CutSummary, TalliesEachKeywordAcrossTheTitlesThatHoldIt) {
  const CutSummary summary = small_batch();
  // The four answered titles are 1, 2, 3 and 5.
  EXPECT_EQ(summary.answered(), 4);
  EXPECT_EQ(summary.unanswered(), 1);
  ASSERT_EQ(summary.keywords().size(), 3u);

  const KeywordTally& short_form = summary.keywords()[0];
  EXPECT_EQ(short_form.titles, 3);  // 1, 2 and 5 hold 二手房
  // One result per fate: title 1 highlights 二手房 whole, title 2 splits it into 二手 and 房, and title
  // 5 has no cut at all.
  EXPECT_EQ(short_form.whole, 1);
  EXPECT_EQ(short_form.cut_apart, 1);
  EXPECT_EQ(short_form.no_cut, 1);
  ASSERT_EQ(short_form.in_titles.size(), 3u);
  EXPECT_EQ(short_form.in_titles[1].index, 2u);
  EXPECT_EQ(gbk_to_utf8(pieces_text(short_form.in_titles[1].check.cut.pieces)),
            "二手 | 房");  // 房 is the start of 房源
  EXPECT_FALSE(short_form.in_titles[2].check.has_cut);

  const KeywordTally& long_form = summary.keywords()[1];
  EXPECT_EQ(long_form.titles, 2);
  EXPECT_EQ(long_form.cut_apart, 1);
  EXPECT_EQ(long_form.no_cut, 1);
  EXPECT_FALSE(long_form.weak);

  const KeywordTally& one_character = summary.keywords()[2];
  EXPECT_TRUE(one_character.weak);
  // The character 房 lies whole inside title 1's fragment 二手房 and title 2's fragment 房源.
  EXPECT_EQ(one_character.whole, 2);  // inside 二手房 and 房源
}

TEST(CutSummary, CountsWordsByTitlesThenTimesAndLeadsToTheirTitles) {
  const CutSummary summary = small_batch();
  const std::vector<WordTally> words = summary.top_words();
  ASSERT_EQ(words.size(), 5u);
  EXPECT_EQ(gbk_to_utf8(words[0].word), "出售");
  EXPECT_EQ(words[0].titles, 4);
  // part 2 comes from titles 1 and 2, whole 1 from title 3, and keyword_words 1 from title 5.
  EXPECT_EQ(words[0].total, 8);  // 1 + 2 + 4 highlighted, once a question keyword
  EXPECT_EQ(words[0].part, 2);
  EXPECT_EQ(words[0].whole, 1);
  EXPECT_EQ(words[0].keyword_words, 1);
  EXPECT_EQ(words[0].title_indexes, (std::vector<std::size_t>{1, 2, 3, 5}));
  EXPECT_EQ(gbk_to_utf8(words[1].word), "二手");
  // 二手 has two titles: title 2's fragment and title 5's question keyword.
  EXPECT_EQ(words[1].titles, 2);
  // One title each, then by how often: 二手房 (3 times) before 房源 and 卖房, which keep the order they came
  // in.
  EXPECT_EQ(gbk_to_utf8(words[2].word), "二手房");
  EXPECT_EQ(gbk_to_utf8(words[3].word), "房源");
  EXPECT_EQ(gbk_to_utf8(words[4].word), "卖房");
  EXPECT_EQ(words[4].expansion, 1);

  EXPECT_EQ(summary.top_words(2).size(), 2u);
  // A word filter keeps only the words that contain the given text: 二手房, 房源 and 卖房 here, ranked as
  // before.
  const std::vector<WordTally> with_house = summary.top_words(10, utf8_to_gbk("房"));
  ASSERT_EQ(with_house.size(), 3u);
  EXPECT_EQ(gbk_to_utf8(with_house[0].word), "二手房");
  // 出售's bytes hold 鍪's across its two characters: no match.
  EXPECT_TRUE(summary.top_words(10, utf8_to_gbk("鍪")).empty());
}

// The answer for title 2 is added first, but the tie is broken by the lower title index.
TEST(CutSummary, TiesRankByTheEarliestTitleWhateverOrderTheAnswersCameIn) {
  CutSummary summary;
  summary.add(highlight(2, "别墅", {fragment("别墅", 1, FragmentTier::kWhole)}));
  summary.add(highlight(1, "出售", {fragment("出售", 1, FragmentTier::kWhole)}));
  const std::vector<WordTally> words = summary.top_words();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(gbk_to_utf8(words[0].word), "出售");
  EXPECT_EQ(words[0].first_title, 1u);
}

TEST(CutSummaryTable, SaysEachKeywordsTitlesAndHowItFaredInEach) {
  const SummaryTable table = keyword_table(small_batch());
  ASSERT_EQ(table.rows.size(), 3u);
  const std::vector<SummaryValue>& row = table.rows[0];
  ASSERT_EQ(row.size(), table.columns.size());
  // Columns 0 and 1 are the keyword and its title count. Column 7 holds one line per title giving
  // its fate, and column 6 marks a weak keyword.
  EXPECT_EQ(row[0].text, "二手房");
  EXPECT_EQ(row[1].number, 3);
  EXPECT_EQ(row[7].text,
            "二手房出售：整词\n二手房源出售：被切开：二手 | 房\n二手房源：无切分（百度知道分词）");
  EXPECT_TRUE(row[6].text.empty());
  EXPECT_FALSE(table.rows[2][6].text.empty());  // 房 alone is weak
  for (const std::size_t column : table.chart_values) EXPECT_TRUE(row[column].number.has_value());
}

TEST(CutSummaryTable, ListsAWordsTitlesAndSaysHowManyMoreThereAre) {
  CutSummary summary;
  for (std::size_t i = 1; i <= kTitlesListed + 3; ++i)
    summary.add(highlight(i, "出售", {fragment("出售", 1, FragmentTier::kWhole)}));
  // Every title gives 出售 whole, so one row is enough.
  const SummaryTable table = word_table(summary, 1);
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][1].number, static_cast<long>(kTitlesListed + 3));
  const std::string& titles = table.rows[0][7].text;
  // Only kTitlesListed titles are listed, and a closing line gives the number left out, here 3.
  EXPECT_EQ(std::count(titles.begin(), titles.end(), '\n'), static_cast<long>(kTitlesListed));
  EXPECT_NE(titles.find("另有 3 个标题"), std::string::npos);
}

}  // namespace
}  // namespace lexomir::testing
