/*
 * Tests check_keywords. It takes a GBK title, the fragments highlighted in it and a list of
 * keywords, and returns one KeywordCut for each keyword the title holds. Each cut has a verdict
 * (whole, cut or not_highlighted) and the pieces the fragments make of the keyword. The file also
 * tests how keyword_list parses a typed list and how keyword_is_weak judges a keyword.
 */
#include "batch/keyword_check.h"

#include <gtest/gtest.h>

#include "text/codepage.h"

namespace lexomir::testing {
namespace {

// Each text becomes a GBK fragment with count 1, third field 0 and tier kPart.
std::vector<Fragment> fragments_of(const std::vector<const char*>& texts) {
  std::vector<Fragment> fragments;
  for (const char* text : texts) fragments.push_back({utf8_to_gbk(text), 1, 0, FragmentTier::kPart});
  return fragments;
}

struct CheckCase {
  const char* name;
  const char* title;  // UTF-8
  std::vector<const char*> fragments;
  const char* keyword;
  // An empty verdict means check_keywords must return no cut at all.
  const char* verdict;  // "" when the title does not hold the keyword
  const char* pieces;   // UTF-8, as shown
};

class KeywordCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Each case checks a single keyword, so there is either no cut or exactly one.
TEST_P(KeywordCheckTest, TellsHowTheFragmentsTreatTheKeyword) {
  const CheckCase& c = GetParam();
  const std::vector<KeywordCut> cuts =
      check_keywords(utf8_to_gbk(c.title), fragments_of(c.fragments), {utf8_to_gbk(c.keyword)});
  if (*c.verdict == '\0') {
    EXPECT_TRUE(cuts.empty());
    return;
  }
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].keyword, utf8_to_gbk(c.keyword));
  EXPECT_STREQ(keyword_verdict_name(cuts[0].verdict), c.verdict);
  EXPECT_EQ(gbk_to_utf8(pieces_text(cuts[0].pieces)), c.pieces);
}

// The cases show how pieces are built. A part no fragment covers is shown in full-width
// parentheses, as （食谱）. A fragment reaching past the keyword's edge is clipped to the keyword, so
// 的减 gives 减. Overlapping fragments are joined by how far each one reaches. If the keyword occurs
// twice, the better covered occurrence counts, as with 肥茶 in the second 减肥. A fragment must match
// the title byte for byte, so traditional characters or &quot; do not match.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordCheckTest,
    ::testing::Values(
        CheckCase{
            "FragmentIsTheKeyword", "减肥食谱大全", {"减肥食谱", "大全"}, "减肥食谱", "whole", "减肥食谱"},
        CheckCase{"InsideOneFragment", "减肥食谱大全", {"减肥食谱大全"}, "食谱", "whole", "食谱"},
        CheckCase{
            "InsideAFragmentTheTitleLacks", "二手房源", {"二手房源网"}, "二手房源", "whole", "二手房源"},
        CheckCase{
            "SpansTwoFragments", "二手房源出售", {"二手", "房源", "出售"}, "二手房源", "cut", "二手 | 房源"},
        CheckCase{"ShorterFormKeptWhole", "二手房出售", {"二手房", "出售"}, "二手房", "whole", "二手房"},
        CheckCase{"NoFragmentTouchesIt", "减肥食谱大全", {"大全"}, "减肥", "not_highlighted", "减肥"},
        CheckCase{"PartlyCovered", "减肥食谱", {"减肥"}, "减肥食谱", "cut", "减肥 | （食谱）"},
        CheckCase{"OverlappingFragmentsReachFurthest",
                  "减肥食谱大全",
                  {"减肥食", "肥食谱", "谱大"},
                  "减肥食谱",
                  "cut",
                  "减肥食 | 谱"},
        CheckCase{"FragmentAcrossTheKeywordsEdge",
                  "我的减肥食谱",
                  {"的减", "肥食谱"},
                  "减肥食谱",
                  "cut",
                  "减 | 肥食谱"},
        CheckCase{
            "TwiceTheBetterCoveredPlaceCounts", "减肥餐，减肥茶", {"肥茶"}, "减肥", "cut", "（减） | 肥"},
        CheckCase{"TraditionalFragmentIsNotTheSimplifiedTitle",
                  "减肥食谱",
                  {"減肥食譜"},
                  "减肥食谱",
                  "not_highlighted",
                  "减肥食谱"},
        CheckCase{"ReferencesAsWritten",
                  "\"减肥\"食谱",
                  {"&quot;减肥&quot;"},
                  "\"减肥\"",
                  "not_highlighted",
                  "\"减肥\""},
        CheckCase{"TitleWithoutTheKeyword", "减肥食谱", {"减肥"}, "二手房", "", ""},
        CheckCase{"CaseIsKept", "abc 食谱", {"abc"}, "ABC", "", ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(KeywordCheck, MatchesOnlyAtACharactersStart) {
  // 0x81 0x40 is one character whose second byte is "@".
  EXPECT_TRUE(check_keywords("\x81\x40", {}, {"@"}).empty());
  // Here "@" also stands alone at offset 1. The match is taken there, and the fragment "\x40"
  // covers it whole.
  const std::vector<KeywordCut> cuts =
      check_keywords("a@\x81\x40", {{"\x40", 1, 1, FragmentTier::kPart}}, {"@"});
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].verdict, KeywordVerdict::kWhole);
}

TEST(KeywordCheck, KeepsTheKeywordsOrderAndLeavesOutEmptyOnes) {
  const Text title = utf8_to_gbk("减肥食谱大全");
  const std::vector<KeywordCut> cuts =
      check_keywords(title, fragments_of({"减肥", "食谱"}), {utf8_to_gbk("大全"), "", utf8_to_gbk("减肥")});
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].verdict, KeywordVerdict::kNotHighlighted);
  EXPECT_EQ(cuts[1].verdict, KeywordVerdict::kWhole);
}

TEST(KeywordList, OneKeywordALineTrimmedWithoutBlanksOrRepeats) {
  // CRLF endings, blank lines, spaces, tabs and the full-width space are dropped. The second 减肥 is
  // dropped as a repeat.
  EXPECT_EQ(keyword_list(utf8_to_gbk("减肥\r\n\n  食谱 \n减肥\n\t　\nabc")),
            (TextArray{utf8_to_gbk("减肥"), utf8_to_gbk("食谱"), "abc"}));
}

TEST(KeywordList, OneCharacterIsWeak) {
  // A single character is weak whether it is a double-byte GBK character or one ASCII byte.
  EXPECT_TRUE(keyword_is_weak(utf8_to_gbk("房")));
  EXPECT_TRUE(keyword_is_weak("a"));
  EXPECT_FALSE(keyword_is_weak(utf8_to_gbk("房源")));
  EXPECT_FALSE(keyword_is_weak("ab"));
}

}  // namespace
}  // namespace lexomir::testing
