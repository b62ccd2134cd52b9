// lexomir-cli's target keywords and the summary of an answer file, against a loopback question service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "text/codepage.h"

namespace lexomir::testing {
namespace {

using ::testing::HasSubstr;

// Path and query of a search request as the program sends it; each route below appends the
// question's GBK bytes, percent-encoded, so a route answers only if the program builds exactly
// those bytes.
constexpr char kSearchPrefix[] = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";

// What one in-process call of run_cli gives back: its exit status and all it wrote to each stream.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Converts the UTF-8 text to GBK and percent-encodes every byte, ASCII included, in uppercase hex:
// a byte 0xB6 has high nibble 11 and low nibble 6, so it becomes "%B6".
std::string encoded(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char byte : utf8_to_gbk(utf8))
    out += std::string("%") + kHex[byte >> 4] + kHex[byte & 15];
  return out;
}

// Builds a page with one <em> element per fragment, each in GBK, in the given order; repeats are
// kept, so {"二手房", "出售", "二手房"} highlights 二手房 twice in one page.
std::string highlighted(std::initializer_list<const char*> fragments) {
  std::string page;
  for (const char* fragment : fragments) page += "<em>" + utf8_to_gbk(fragment) + "</em>";
  return page;
}

class CutSummaryCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok());
    // Four titles answered, one the service blocked, one whose search page failed.
    server.route(kSearchPrefix + encoded("二手房出售"),
                 ScriptedResponse::ok(highlighted({"二手房", "出售", "二手房"})));
    server.route(kSearchPrefix + encoded("二手房源出售"),
                 ScriptedResponse::ok(highlighted({"二手", "房源", "出售", "卖房"})));
    server.route(kSearchPrefix + encoded("出售"), ScriptedResponse::ok(highlighted({"出售"})));
    server.route(kSearchPrefix + encoded("减肥食谱"), ScriptedResponse::ok(highlighted({"减肥"})));
    server.route(kSearchPrefix + encoded("验证"),
                 ScriptedResponse::ok(utf8_to_gbk("<title>百度安全验证</title>")));
    // A 200 response whose status line is then replaced by 503, so the title 坏 is recorded as
    // http_error rather than answered.
    ScriptedResponse failing = ScriptedResponse::ok("gone");
    failing.status_line = "HTTP/1.1 503 Service Unavailable";
    server.route(kSearchPrefix + encoded("坏"), failing);
    std::ofstream(folder.file("titles.txt")) << "二手房出售\n二手房源出售\n出售\n减肥食谱\n验证\n坏\n";
    // The keyword file opens with a UTF-8 byte-order mark, ends one line in CRLF and holds a blank
    // line; the expected keywords carry neither mark nor CR, no empty keyword appears, and the
    // one-character 房 draws a warning in the summary.
    std::ofstream(folder.file("keywords.txt")) << "\xEF\xBB\xBF二手房\r\n二手房源\n\n减肥食谱\n房\n";
  }

  // Every run asks the loopback server with no delay between questions; standard input is an empty
  // stream.
  Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--host", server.host_port(), "--delay", "0"});
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_cli(args, in, out, err);
    return {status, out.str(), err.str()};
  }

  LoopbackServer server;
  TempDir folder;
};

TEST_F(CutSummaryCliTest, EachAnswerSaysHowItsTitleTreatsTheKeywords) {
  const Outcome run_jsonl = run({"-m", "highlight", "-i", folder.file("titles.txt"), "--keywords",
                                 folder.file("keywords.txt"), "--format", "jsonl"});
  // kExitBlocked rather than kExitOk because the title 验证 gets the check page, while the other
  // answers are still written.
  EXPECT_EQ(run_jsonl.status, kExitBlocked) << run_jsonl.err;
  EXPECT_THAT(run_jsonl.out,
              HasSubstr(R"("keywords":[{"keyword":"二手房","verdict":"whole","pieces":["二手房"])"));
  EXPECT_THAT(run_jsonl.out, HasSubstr(R"({"keyword":"二手房源","verdict":"cut","pieces":["二手","房源"],)"
                                       R"("shown":"二手 | 房源"})"));
  EXPECT_THAT(run_jsonl.out, HasSubstr(R"({"keyword":"减肥食谱","verdict":"cut","pieces":["减肥","食谱"],)"
                                       R"("shown":"减肥 | （食谱）"})"));
  // The words stay the method's own.
  EXPECT_THAT(run_jsonl.out, HasSubstr(R"("result":"二手；房源；出售；卖房；")"));

  // One title given as a text: the plain line is the method's words joined by '；', a tab, then
  // each keyword the title holds with its verdict; 减肥食谱 is absent, and 二手房 shows as cut into 二手 |
  // 房, its characters lying across the fragments 二手 and 房源.
  const Outcome plain = run({"-m", "highlight", "--keywords", folder.file("keywords.txt"), "二手房源出售"});
  EXPECT_EQ(plain.out,
            "二手；房源；出售；卖房；\t二手房:被切开：二手 | 房；二手房源:被切开：二手 | 房源；房:整词；\n");
}

TEST_F(CutSummaryCliTest, TheSummaryCountsOnlyAnsweredTitlesAndSaysTheRest) {
  const std::string answers = folder.file("answers.jsonl");
  run({"-m", "highlight", "-i", folder.file("titles.txt"), "--format", "jsonl", "-o", answers});
  const Outcome summary =
      run({"--summary", answers, "--keywords", folder.file("keywords.txt"), "--format", "jsonl"});
  ASSERT_EQ(summary.status, kExitOk) << summary.err;
  // Only the four answered titles count: 二手房 is whole in 二手房出售 and cut in 二手房源出售, giving titles 2,
  // whole 1, cut 1; 出售 is highlighted once in each of three pages, giving titles 3 and total 3.
  EXPECT_THAT(
      summary.out,
      HasSubstr(
          R"({"table":"keywords","keyword":"二手房","titles":2,"whole":1,"cut":1,"not_highlighted":0,)"
          R"("no_cut":0,"note":"","in_titles":["二手房出售：整词","二手房源出售：被切开：二手 | 房"]})"));
  EXPECT_THAT(summary.out, HasSubstr(R"({"table":"words","word":"出售","titles":3,"total":3,)"));
  EXPECT_THAT(summary.out, HasSubstr(R"({"table":"words","word":"二手房","titles":1,"total":2,)"));
  EXPECT_EQ(summary.err,
            "lexomir-cli: 4 answered titles counted; 2 not counted (1 blocked, 1 http_error)\n"
            "lexomir-cli: the keyword '房' is one character: it lies inside most fragments that hold it\n");

  // Six words are highlighted across the answered pages (二手房, 出售, 二手, 房源, 卖房, 减肥); --top 2 keeps
  // two rows, 出售 with three titles ahead of 二手房 with one.
  const Outcome plain = run({"--summary", answers, "--top", "2"});
  EXPECT_EQ(plain.out,
            "# 词频（前 2 个，共 6 个词）\n词\t标题数\t次数\t整句\t部分\t扩展\t问题关键词\n"
            "出售\t3\t3\t1\t2\t0\t0\n二手房\t1\t2\t0\t1\t0\t0\n");
}

// The CSV written with --cut must sum up to the same output and messages as the JSON Lines file of
// the same titles.
TEST_F(CutSummaryCliTest, ACsvWrittenWithTheCutSumsUpAsTheJsonLinesDo) {
  const std::string csv = folder.file("answers.csv");
  const std::string jsonl = folder.file("answers.jsonl");
  run({"-m", "highlight", "--cut", "-i", folder.file("titles.txt"), "--format", "csv", "-o", csv});
  run({"-m", "highlight", "-i", folder.file("titles.txt"), "--format", "jsonl", "-o", jsonl});
  const Outcome from_csv = run({"--summary", csv, "--keywords", folder.file("keywords.txt")});
  const Outcome from_jsonl = run({"--summary", jsonl, "--keywords", folder.file("keywords.txt")});
  EXPECT_EQ(from_csv.status, kExitOk) << from_csv.err;
  EXPECT_EQ(from_csv.out, from_jsonl.out);
  EXPECT_EQ(from_csv.err, from_jsonl.err);
}

// blank.txt holds only blank lines and notes.txt plain text; each case must end in kExitUsage with
// nothing on standard output and its reason on standard error.
TEST_F(CutSummaryCliTest, BadFilesAreUsageErrorsThatSayWhy) {
  std::ofstream(folder.file("blank.txt")) << "\n \n";
  std::ofstream(folder.file("notes.txt")) << "not answers\n";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--keywords", folder.file("blank.txt"), "x"}, "holds no keyword"},
      {{"--keywords", folder.file("missing.txt"), "x"}, "cannot read the keyword file"},
      {{"--summary", folder.file("missing.jsonl")}, "no such file"},
      {{"--summary", folder.file("notes.txt")}, "is no answer file of lexomir-cli"},
      {{"--summary", folder.file("notes.txt"), "x"}, "--summary reads an answer file and asks nothing"},
      {{"--top", "3", "x"}, "--top goes with --summary"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, kExitUsage) << c.says;
    EXPECT_THAT(outcome.err, HasSubstr(c.says));
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
}  // namespace lexomir::testing
