/*
 * Tests batch_extract, which collects each item between a left and a right delimiter of a GBK page
 * into a TextArray and returns the count, together with its callback form batch_extract_each and
 * its form over pieces, batch_extract_each_piece. Table cases fix how delimiters match whatever
 * their letter case, how an item ends at the first right delimiter and never crosses a line feed,
 * how maxima count bytes and what the put-back options give. Real search pages, random pages
 * checked against RegexMatcher, pages cut at random, invalid GBK, the thread's initialisation
 * depth and very large pages follow.
 */
#include "text/batch_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "platform/regexp/regexp.h"
#include "tests/support/test_data.h"
#include "text/regex_matcher.h"

namespace lexomir {
namespace {

// One table row: without an explicit left, right or options, a case searches "<em>" … "</em>" with
// default options.
struct ExtractCase {
  const char* name;
  Text subject;
  TextArray expected;
  ExtractOptions options = {};
  Text left = "<em>";
  Text right = "</em>";
};

class BatchExtractTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(BatchExtractTest, Items) {
  const ExtractCase& c = GetParam();
  // The output starts non-empty, so cases that expect {} prove that batch_extract clears it rather
  // than appending to it.
  TextArray output = {"left over"};
  EXPECT_EQ(batch_extract(c.subject, c.left, c.right, output, c.options),
            static_cast<int>(c.expected.size()));
  EXPECT_EQ(output, c.expected);
}

// Prefix "[" and suffix "]" around each item, with both delimiters put back; the cases run it with
// maximum 0, which keeps "a" whole as "<em>[a]</em>", and with maximum 5, which keeps only the
// left delimiter.
ExtractOptions wrapped(int max_length) {
  ExtractOptions options;
  options.max_length = max_length;
  options.prefix = "[";
  options.suffix = "]";
  options.put_left_back = true;
  options.put_right_back = true;
  return options;
}

ExtractOptions limited(int max_length) {
  ExtractOptions options;
  options.max_length = max_length;
  return options;
}

// Only the right delimiter is put back; with maximum 5, "<em>a</em>" gives "a</em>".
ExtractOptions right_back_only(int max_length) {
  ExtractOptions options;
  options.max_length = max_length;
  options.put_right_back = true;
  return options;
}

// Each case's name becomes its test name. In these cases "<em>a<em>b</em>" yields one item,
// "a<em>b", because an item runs from the first left to the next right; "a.c" matches "abc" while
// "(a)" and "[b]" match only themselves; a left delimiter ending in a backslash gives no items;
// and the string of 21 bytes keeps its zero byte, so the second item after it is never reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchExtractTest,
    ::testing::Values(
        ExtractCase{
            "CaseOfDelimitersIgnoredAndEmptyItemKept", "x<em>a</em>y<EM>b</em><em></em>", {"a", "b", ""}},
        ExtractCase{"LeftInsideAnItemBelongsToIt", "<em>a<em>b</em>", {"a<em>b"}},
        ExtractCase{"NoItemAcrossALineFeed", "<em>a\nb</em>", {}},
        ExtractCase{"CarriageReturnIsNoLineBreak", "<em>a\r</em>", {"a\r"}},
        ExtractCase{"NoDelimiterEmptiesTheOutput", "plain text", {}}, ExtractCase{"EmptySubject", "", {}},
        ExtractCase{"ItemsKeepMarkupAndSpaces", "<em> <b>x</b> </em>", {" <b>x</b> "}},
        // 中 is two bytes: longer than a maximum of 1.
        ExtractCase{"MaximumLengthCountsBytes", "<em>\xD6\xD0</em><em>a</em>", {"a"}, limited(1)},
        ExtractCase{"NegativeMaximumDropsEverything", "<em>a</em><em></em>", {}, limited(-1)},
        ExtractCase{"PrefixSuffixAndBothDelimitersBack", "<em>a</em>", {"<em>[a]</em>"}, wrapped(0)},
        ExtractCase{"WithAMaximumTheLeftDelimiterWins", "<em>a</em>", {"<em>[a]"}, wrapped(5)},
        ExtractCase{"WithAMaximumTheRightComesBackAlone", "<em>a</em>", {"a</em>"}, right_back_only(5)},
        ExtractCase{"DelimitersGoBackAsGiven", "<EM>a</EM>", {"<em>[a]</em>"}, wrapped(0)},
        ExtractCase{"DotInADelimiterIsAPattern", "abcX;", {"X"}, {}, "a.c", ";"},
        ExtractCase{"SpecialCharactersAreLiteral", "(a)x[b] (a)+y[b]", {"x", "+y"}, {}, "(a)", "[b]"},
        ExtractCase{"BackslashAtTheEndOfLeftIsRejected", "x\\(a)</em>", {}, {}, "x\\"},
        ExtractCase{
            "ChineseDelimiters", "\xA1\xBE\xD6\xD0\xA1\xBF", {"\xD6\xD0"}, {}, "\xA1\xBE", "\xA1\xBF"},
        ExtractCase{"LoneLeadByteAtTheEnd", "<em>a</em>\xD6", {"a"}},
        ExtractCase{"ZeroByteEndsTheSubject", std::string("<em>a</em>\0<em>b</em>", 21), {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchExtract, RealSearchPageHighlights) {
  const Text page = testing::read_data_file("real/search-surname-0.html");
  ASSERT_FALSE(page.empty());
  TextArray items;
  // Asserted rather than expected, so that indexing up to 85 below stays inside the array.
  ASSERT_EQ(batch_extract(page, "<em>", "</em>", items), 86);
  EXPECT_EQ(items[0], "\xD6\xD0\xB9\xFA\xD7\xEE\xB3\xA4\xD0\xD5\xCA\xCF");  // 中国最长姓氏
  EXPECT_EQ(
      items[1],
      "\xEC\xE0\xBA\xAA\xC9\xC7\xCB\xC2\xCE\xE4\xC4\xC2\xD4\xC6\xBC\xAE\xF7\xB8");  // 爨邯汕寺武穆云籍鞲
  EXPECT_EQ(items[3], "\xD0\xD5");                                                  // 姓
  // The last one holds markup escapes, brackets and a backslash, all as written.
  EXPECT_EQ(items[85],
            "\xD6\xD0\xB9\xFA\xD7\xEE\xB3\xA4(\xD0\xD5)\xCA\xCF&quot;\xEC\xE0&lt;\xBA\xAA&gt;\xC9\xC7/"
            "\xCB\xC2\\\xCE\xE4"
            "\xC4\xC2\xD4\xC6\xBC\xAE\xF7\xB8&quot;\xD3\xD0\xBA\xCE\xBA\xAC\xD2\xE5?");
}

TEST(BatchExtract, RealSearchPageQuestionLinks) {
  const Text page = testing::read_data_file("real/search-surname-0.html");
  TextArray links;
  // The left delimiter holds two spaces before "<a", as the fixture page has them; 10 question
  // links are found.
  ASSERT_EQ(batch_extract(page, ">  <a href=\"", "\" ", links), 10);
  EXPECT_EQ(links[0], "http://zhidao.baidu.com/question/550103806.html");
  EXPECT_EQ(links[1], "http://zhidao.baidu.com/question/535571525.html");
  EXPECT_EQ(links[2], "http://zhidao.baidu.com/question/28539401.html");
}

// Plain delimiters are found in the bytes rather than by the pattern over the decoded page: the matcher,
// which runs the pattern over the whole page, must agree on pages of every shape, case of letters, lines and
// broken characters included.
TEST(BatchExtract, AgreesWithThePatternOnRandomPages) {
  // Fragments of delimiters in both letter cases, split halves ("<e", "m>"), line breaks, lone
  // lead bytes and a lead byte followed by "<" make pages where a byte search and the pattern over
  // the decoded page could disagree.
  const char* pieces[] = {"<em>",
                          "</em>",
                          "<EM>",
                          "</Em>",
                          "<e",
                          "m>",
                          "\n",
                          "\r",
                          "a",
                          "Z",
                          " ",
                          "<",
                          "\xD6\xD0",
                          "\xB0",
                          "\x81",
                          "\xFF",
                          "\x80",
                          "\x81\x7F",
                          "\xA3\xBB",
                          "&quot;",
                          ">  <a href=\"",
                          "\" ",
                          "\"",
                          "\xB0<",
                          "\xB0"
                          "e"};
  const std::pair<Text, Text> delimiters[] = {{"<em>", "</em>"}, {">  <a href=\"", "\" "}, {"<", ">"}};
  // A fixed seed, so that a failing page comes back on every run; each of the 3000 pages holds up
  // to 39 fragments.
  std::mt19937 random(936);
  for (int round = 0; round < 3000; ++round) {
    Text page;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) page += pieces[random() % std::size(pieces)];
    for (const auto& [left, right] : delimiters) {
      TextArray items;
      const int count = batch_extract(page, left, right, items);
      RegexMatcher matcher;
      // The escaped delimiters around a lazy group give the reference result: the same count, and
      // group 1 of match i+1 equal to item i, since matches are numbered from 1.
      ASSERT_TRUE(matcher.execute(escape_pattern(left) + "(.*?)" + escape_pattern(right), page));
      ASSERT_EQ(count, matcher.match_count()) << page;
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(items[static_cast<std::size_t>(i)], matcher.group_text(i + 1, 1)) << page << " item " << i;
      }
    }
  }
}

// A page in pieces, cut anywhere (inside a delimiter, a character or an item), gives what the whole page
// gives; the pieces read go once the caller says so, and stay as they came until then.
TEST(BatchExtract, PiecesGiveWhatTheWholePageGives) {
  const char* bits[] = {"<em>", "</em>", "<EM>", "</Em>",    "<e",   "m>",   "\n",       "a",
                        "Z",    " ",     "<",    "\xD6\xD0", "\xB0", "\x81", "\xA3\xBB", "\xB0<"};
  // The reference: the same page handed over whole to the callback form.
  const auto whole_items = [](const Text& page, const Text& left, const Text& right) {
    TextArray items;
    batch_extract_each(page, left, right, [&](const Text& item) { items.push_back(item); });
    return items;
  };
  const std::pair<Text, Text> delimiters[] = {{"<em>", "</em>"}, {"<", ">"}};
  std::mt19937 random(29);
  for (int round = 0; round < 3000; ++round) {
    Text page;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) page += bits[random() % std::size(bits)];
    for (const auto& [left, right] : delimiters) {
      std::vector<Text> pieces;
      for (std::size_t at = 0; at < page.size();) {
        // Pieces of 1 to 9 bytes, cut at any offset; the last one may be shorter, as substr stops
        // at the page's end.
        const std::size_t size = 1 + random() % 9;
        pieces.push_back(page.substr(at, size));
        at += size;
      }
      // A copy of the pieces as cut, to show that they are left untouched when the caller does not
      // let them go.
      const std::vector<Text> as_cut = pieces;
      // Even rounds let every piece go, odd rounds keep them, so both answers of the predicate are
      // run on the same kinds of page.
      const bool let_go = round % 2 == 0;
      TextArray items;
      const int count = batch_extract_each_piece(
          pieces, left, right, [&](const Text& item) { items.push_back(item); }, [&] { return let_go; });
      ASSERT_EQ(items, whole_items(page, left, right)) << page;
      EXPECT_EQ(count, static_cast<int>(items.size()));
      if (let_go) {
        EXPECT_TRUE(std::all_of(pieces.begin(), pieces.end(), [](const Text& p) { return p.empty(); }));
      } else {
        EXPECT_EQ(pieces, as_cut);
      }
    }
  }
  // A line with no end over many pieces, an opening that nothing closes, and one item as long as the page.
  const Text unclosed(1 << 20, 'x');
  // Pages of 1 MiB and more, in 4096-byte pieces: an opening that nothing closes gives 0; a line
  // feed ends it, so the later "<em>z</em>" gives 1; a close at the very end gives one item of the
  // whole 1 MiB.
  const std::pair<Text, int> pages[] = {
      {"<em>" + unclosed, 0}, {"<em>" + unclosed + "\n<em>z</em>", 1}, {"<em>" + unclosed + "</em>", 1}};
  for (const auto& [page, expected] : pages) {
    std::vector<Text> pieces;
    for (std::size_t at = 0; at < page.size(); at += 4096) pieces.push_back(page.substr(at, 4096));
    TextArray items;
    EXPECT_EQ(
        batch_extract_each_piece(
            pieces, "<em>", "</em>", [&](const Text& item) { items.push_back(item); }, [] { return true; }),
        expected);
    EXPECT_EQ(items, whole_items(page, "<em>", "</em>"));
  }
}

TEST(BatchExtract, InvalidGbkComesBackAsTheConverterWritesIt) {
  TextArray items;
  // 81 20 is no character; FF has no GBK code of its own.
  ASSERT_EQ(batch_extract("<em>\x81 x</em><em>\xFF</em>", "<em>", "</em>", items), 2);
  // The invalid pair 81 20 comes back as "?" followed by the space, which is kept.
  EXPECT_EQ(items[0], "? x");
  EXPECT_EQ(items[0].find('\0'), std::string::npos);
  EXPECT_EQ(items[1].find('\0'), std::string::npos);
}

TEST(BatchExtract, InitialisesTheThreadOnlyWhileItRuns) {
  const int before = platform::co_initialize_depth();
  TextArray items;
  batch_extract("<em>a</em>", "<em>", "</em>", items);
  // The rejected pattern takes an early way out, which must restore the depth as well.
  batch_extract("x", "x\\", "y", items);  // rejected pattern
  // Both calls, the successful one and the rejected one, leave the thread's initialisation depth
  // where it was.
  EXPECT_EQ(platform::co_initialize_depth(), before);
}

TEST(BatchExtract, LargePages) {
  Text page;
  // 100000 lines, each holding one highlighted two-byte item, so the count and the last item check
  // that nothing is lost or merged at this size.
  for (int i = 0; i < 100000; ++i) page += "<li><em>\xD6\xD0</em> \xCE\xC4</li>\n";
  TextArray items;
  ASSERT_EQ(batch_extract(page, "<em>", "</em>", items), 100000);
  EXPECT_EQ(items.back(), "\xD6\xD0");
  // One long line of openings with nothing to close them ends, with nothing found.
  const Text unclosed(1 << 20, 'x');
  Text openings;
  for (int i = 0; i < 20000; ++i) openings += "<em>xxxxxxxxxxxxxxxxxxxxxxx";
  // 20000 openings, then 1 MiB with no line feed and no close: the call must end, and it finds
  // nothing.
  EXPECT_EQ(batch_extract(openings + unclosed, "<em>", "</em>", items), 0);
  // The line feed ends every open item, so only the closed "<em>z</em>" on the next line counts.
  EXPECT_EQ(batch_extract(openings + unclosed + "\n<em>z</em>", "<em>", "</em>", items), 1);
  // An item as long as the page.
  EXPECT_EQ(batch_extract("<em>" + unclosed + "</em>", "<em>", "</em>", items), 1);
  // The item keeps all 1048576 bytes of the page between its delimiters.
  EXPECT_EQ(items[0].size(), unclosed.size());
}

}  // namespace
}  // namespace lexomir
