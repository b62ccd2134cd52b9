#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "segmentation/methods.h"
#include "tests/segmentation/method_fixture.h"
#include "tests/support/free_port.h"
#include "tests/support/test_data.h"

namespace lexomir::testing {
namespace {

using ::testing::ElementsAre;

class HighlightMethodTest : public MethodTest {};

TEST_F(HighlightMethodTest, AsksForTheWholeQuestionAndAppendsEachNewFragment) {
  window.question = "\xC4\xE3\xBA\xC3 a";  // "你好 a"
  window.result = "left from an earlier run";
  serve_search_page("<p><em>one</em> and <em>two</em></p>");

  const RunReport report = run_highlight_method(window, service);

  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().path(), search_path("%C4%E3%BA%C3%20%61"));
  EXPECT_EQ(window.result, entries({"one", "two"}));
  EXPECT_THAT(window.calls,
              ElementsAre("enabled 0", std::string("caption ") + kRunningCaption, "set result ",
                          "read question", "read result", "append one\xA3\xBB", "read result",
                          "append two\xA3\xBB", "enabled 1", std::string("caption ") + kIdleCaption));
  EXPECT_FALSE(window.clipboard.has_value());
  EXPECT_TRUE(report.page_fetched);
  EXPECT_EQ(report.fragments, 2);
  EXPECT_EQ(report.words_appended, 2);
}

struct PageCase {
  const char* name;
  std::string page;
  Text result;
};

class HighlightPageTest : public HighlightMethodTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HighlightPageTest, ResultFollowsTheFragmentsInPageOrder) {
  serve_search_page(GetParam().page);
  run_highlight_method(window, service);
  EXPECT_EQ(window.result, GetParam().result);
  EXPECT_TRUE(window.ended_idle());
}

const PageCase kPageCases[] = {
    {"RepeatedFragmentOnceAtFirstPlace", "<em>b</em><em>a</em><em>b</em>", entries({"b", "a"})},
    {"FragmentInsideEarlierEntrySkipped", "<em>abc</em><em>b</em><em>bc</em>", entries({"abc"})},
    {"FragmentHoldingEarlierEntryAppended", "<em>b</em><em>abc</em><em>b</em>", entries({"b", "abc"})},
    {"LetterCaseMakesTwoWords", "<em>Ab</em><em>ab</em><em>AB</em>", entries({"Ab", "ab", "AB"})},
    {"EmptyFragmentFirstIsAnEntry", "<em></em><em>a</em><em></em>", entries({"", "a"})},
    {"EmptyFragmentLaterIsSkipped", "<em>a</em><em></em><em>b</em>", entries({"a", "b"})},
    {"UpperCaseDelimiters", "<EM>a</EM><Em>b</eM>", entries({"a", "b"})},
    {"MarkupSpacesAndReferencesKeptAsWritten", "<em> a<b>c</b> &amp; &#10;&#65307;</em>",
     entries({" a<b>c</b> &amp; &#10;&#65307;"})},
    {"NoFragmentAcrossALineBreak", "<em>a\nb</em><em>c</em>", entries({"c"})},
    {"CarriageReturnIsNoLineBreak", "<em>a\rb</em>", entries({"a\rb"})},
    {"NulEndsThePage", std::string("<em>a</em>\0<em>b</em>", 21), entries({"a"})},
    {"GbkFragments", "<em>\xD0\xD5\xCA\xCF</em><em>\xD0\xD5</em><em>\xCA\xCF\xC3\xFB</em>",
     // 姓氏, 姓 (inside 姓氏), 氏名
     entries({"\xD0\xD5\xCA\xCF", "\xCA\xCF\xC3\xFB"})},
    {"NoFragments", "<html>nothing highlighted</html>", ""},
};

INSTANTIATE_TEST_SUITE_P(Pages, HighlightPageTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HighlightMethodTest, RealSearchPage) {
  serve_search_page(read_data_file("real/search-surname-0.html"));
  const RunReport report = run_highlight_method(window, service);
  EXPECT_EQ(
      window.result,
      entries({
          "\xD6\xD0\xB9\xFA\xD7\xEE\xB3\xA4\xD0\xD5\xCA\xCF",                          // 中国最长姓氏
          "\xEC\xE0\xBA\xAA\xC9\xC7\xCB\xC2\xCE\xE4\xC4\xC2\xD4\xC6\xBC\xAE\xF7\xB8",  // 爨邯汕寺武穆云籍鞲
          "\xD3\xD0\xBA\xCE\xBA\xAC\xD2\xE5",                                          // 有何含义
          "\xD6\xD0\xB9\xFA\xD0\xD5\xCA\xCF",                                          // 中国姓氏
          "\xD0\xD5\xCA\xCF\xD7\xEE\xB3\xA4",                                          // 姓氏最长
          "\xD6\xD0\xB9\xFA\xD0\xD5\xCA\xCF\xD3\xD0",                                  // 中国姓氏有
          "\xD3\xD0\xD6\xD0\xB9\xFA\xD7\xEE\xB3\xA4",                                  // 有中国最长
          // 中国最长(姓)氏&quot;爨&lt;邯&gt;汕/寺\武穆云籍鞲&quot;有何含义?, as the page writes it
          "\xD6\xD0\xB9\xFA\xD7\xEE\xB3\xA4(\xD0\xD5)\xCA\xCF&quot;\xEC\xE0&lt;\xBA\xAA&gt;\xC9\xC7/"
          "\xCB\xC2\\"
          "\xCE\xE4\xC4\xC2\xD4\xC6\xBC\xAE\xF7\xB8&quot;\xD3\xD0\xBA\xCE\xBA\xAC\xD2\xE5?",
      }));
  EXPECT_EQ(report.fragments, 86);
}

// Every captured search page: each fragment that holds a character reference reaches the result box with
// the reference as written, and nothing decoded takes its place.
TEST_F(HighlightMethodTest, RealSearchPagesKeepTheirReferences) {
  for (const char* file :
       {"real/search-surname-0.html", "real/search-surname-10.html", "real/search-surname-20.html"}) {
    SCOPED_TRACE(file);
    const std::string page = read_data_file(file);
    serve_search_page(page);
    const RunReport report = run_highlight_method(window, service);
    EXPECT_EQ(report.verdict, Verdict::kOk);
    int with_reference = 0;
    for (std::size_t at = page.find("<em>"); at != std::string::npos; at = page.find("<em>", at + 1)) {
      const std::size_t end = page.find("</em>", at);
      const std::string fragment = page.substr(at + 4, end - at - 4);
      if (fragment.find('&') == std::string::npos || fragment.find('\n') != std::string::npos) continue;
      ++with_reference;
      EXPECT_NE(window.result.find(fragment), Text::npos) << fragment;
    }
    EXPECT_GT(with_reference, 0);
    EXPECT_EQ(window.result.find('"'), Text::npos);
    EXPECT_EQ(window.result.find('<'), Text::npos);
  }
}

TEST_F(HighlightMethodTest, ClearingTheBoxMidRunLetsEarlierWordsBack) {
  serve_search_page("<em>a</em><em>b</em><em>a</em>");
  bool cleared = false;
  window.after_append = [&cleared](RecordingWindow& w) {
    if (!cleared) w.result.clear();
    cleared = true;
  };
  run_highlight_method(window, service);
  EXPECT_EQ(window.result, entries({"b", "a"}));
}

TEST_F(HighlightMethodTest, EmptyQuestionIsAskedAllTheSame) {
  serve_search_page("<em>x</em>");
  run_highlight_method(window, service);
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().path(), search_path(""));
  EXPECT_EQ(window.result, entries({"x"}));
}

TEST_F(HighlightMethodTest, QuestionLengthLimit) {
  serve_search_page("<em>x</em>");
  // 666 bytes make a path with query of 2046 characters: still fetched.
  window.question = std::string(666, 'q');
  EXPECT_TRUE(run_highlight_method(window, service).page_fetched);
  EXPECT_EQ(window.result, entries({"x"}));
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().path().size(), 2046u);

  // 667 bytes make 2049: the fetch fails before anything is sent.
  window.question = std::string(667, 'q');
  window.calls.clear();
  const RunReport report = run_highlight_method(window, service);
  EXPECT_FALSE(report.page_fetched);
  EXPECT_EQ(window.result, "");
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_TRUE(window.ended_idle());
}

TEST_F(HighlightMethodTest, UnreachableServiceLeavesAnEmptyResultAndAnIdleButton) {
  service.host = "127.0.0.1:" + std::to_string(free_loopback_port());
  window.result = "old";
  const RunReport report = run_highlight_method(window, service);
  EXPECT_FALSE(report.page_fetched);
  EXPECT_EQ(window.result, "");
  EXPECT_TRUE(window.calls_starting_with("append").empty());
  EXPECT_TRUE(window.ended_idle());
}

// An error page's fragments are the server's words, not the question's.
TEST_F(HighlightMethodTest, ErrorPageGivesNoWords) {
  ScriptedResponse missing = ScriptedResponse::ok("<em>gone</em>");
  missing.status_line = "HTTP/1.1 404 Not Found";
  server.route_prefix("/search?", missing);
  const RunReport report = run_highlight_method(window, service);
  EXPECT_EQ(window.result, "");
  EXPECT_EQ(report.verdict, Verdict::kHttpError);
  EXPECT_EQ(report.reason, "the search page came with HTTP 404");
}

// A page of many pieces as the internet layer hands it over: fragments across the pieces' edges and a line of
// several pieces give what the whole page gives, and a page with no fragment is still read whole for why.
TEST_F(HighlightMethodTest, PageOfManyPieces) {
  std::string page;
  std::vector<std::string> fragments;
  for (int n = 0; page.size() < 1'500'000; ++n) {
    // A few thousand distinct words: the window's own way of finding a word in its result reads the whole
    // result for each fragment, so many more would time the test rather than the pieces.
    const std::string word = "w" + std::to_string(n % 3'000 * 7 + 1'000'000);
    fragments.push_back(word);
    page += "<p>" + std::string(n % 13, 'x') + "<em>" + word + "</em>" + (n % 50'000 < 20'000 ? "\n" : "");
  }
  serve_search_page(page);
  const RunReport report = run_highlight_method(window, service);
  // Every word is "w" and seven digits, so one is inside the result only where it was taken before: a set
  // says so without searching a result of a few hundred kilobytes once a word.
  std::string expected;
  std::unordered_set<std::string> taken;
  for (const std::string& word : fragments) {
    if (taken.insert(word).second) expected += entries({word.c_str()});
  }
  EXPECT_EQ(report.fragments, static_cast<int>(fragments.size()));
  EXPECT_EQ(window.result, expected);

  // The mark of a person check at the very end of a page of a megabyte.
  serve_search_page(std::string(1'000'000, ' ') + "\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4");
  EXPECT_EQ(run_highlight_method(window, service).verdict, Verdict::kBlocked);
}

}  // namespace
}  // namespace lexomir::testing
