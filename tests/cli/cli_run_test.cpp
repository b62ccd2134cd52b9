// lexomir-cli run in-process against a loopback question service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "tests/support/free_port.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace lexomir::testing {
namespace {

using ::testing::HasSubstr;

constexpr char kSearchPrefix[] = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";

// What one in-process run left behind: the exit code, which tests compare with the kExit
// constants, and all the text written to standard output and standard error.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Each test gets a fresh loopback service, so routes, handlers and request counts never carry over
// from one test to the next.
class CliRunTest : public ::testing::Test {
 protected:
  // A test that goes on with a server that failed to start would only show confusing fetch errors,
  // so the whole test stops here instead.
  void SetUp() override { ASSERT_TRUE(server.ok()); }

  // Puts the host and a zero delay in front of the test's own arguments. The terminal flag is
  // passed on to run_cli; only when it is true does the run draw progress, as
  // ProgressOnlyOnATerminal shows.
  Outcome run(std::vector<std::string> args, const std::string& input = "", bool terminal = false) {
    // No pause between questions: the service here is a test's own.
    args.insert(args.begin(), {"--host", server.host_port(), "--delay", "0"});
    // The input string is the run's standard input; the empty default means no questions come from
    // there unless a test passes some.
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    // run_cli writes into the string streams and not the real console, so each test can compare
    // the output byte for byte.
    const int status = run_cli(args, in, out, err, terminal);
    return {status, out.str(), err.str()};
  }

  // Question pages at /question/N.html, listed in that order on the search page.
  void serve_questions(const std::vector<std::string>& keywords) {
    // The search page is built up as one link line per keyword string.
    std::string search;
    // For {"a", "b"}: /question/0.html carries keywords "a", /question/1.html carries "b", and the
    // search page lists both links in that order.
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      const std::string path = "/question/" + std::to_string(i) + ".html";
      // Each keyword string goes whole into the keywords meta tag. The keywords method splits it
      // on commas, as KeywordsAsJson shows: "a,\"b\"" counts as two words.
      server.route(path, ScriptedResponse::ok("<meta name=\"keywords\" content=\"" + keywords[i] +
                                              "\"/><meta name=\"description\">"));
      search += "<dt>  <a href=\"" + server.url(path) + "\" target=\"_blank\">q</a></dt>\n";
    }
    // A prefix route, so the same search page answers whatever question is asked.
    server.route_prefix(kSearchPrefix, ScriptedResponse::ok(search));
  }

  LoopbackServer server;
};

// The question arrives as UTF-8 and is sent as GBK. The page's GBK highlights come back as UTF-8,
// each followed by the full-width semicolon, with one line per question.
TEST_F(CliRunTest, ChineseQuestionInUtf8) {
  // 姓氏 asked, answered with 姓氏 and 中国 highlighted (GBK on the wire).
  server.route_prefix(kSearchPrefix,
                      ScriptedResponse::ok("<em>\xD0\xD5\xCA\xCF</em><em>\xD6\xD0\xB9\xFA</em>"));
  const Outcome outcome = run({"-m", "highlight", "\xE5\xA7\x93\xE6\xB0\x8F"});
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_EQ(server.last_request().path(), std::string(kSearchPrefix) + "%D0%D5%CA%CF");
  // 姓氏；中国；
  EXPECT_EQ(outcome.out, "\xE5\xA7\x93\xE6\xB0\x8F\xEF\xBC\x9B\xE4\xB8\xAD\xE5\x9B\xBD\xEF\xBC\x9B\n");
  EXPECT_EQ(outcome.err, "");
}

// The emoji cannot be sent in GBK, so the run warns about it but still ends with kExitOk. --quiet
// hides the warning, and a character that GBK does hold causes none.
TEST_F(CliRunTest, CharacterWithoutGbkFormIsReported) {
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok("<em>x</em>"));
  // "a" and an emoji, which GBK has no place for.
  const Outcome outcome = run({"-m", "highlight", "a\xF0\x9F\x98\x80"});
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_EQ(outcome.err,
            "lexomir-cli: TEXT 1 holds characters that GBK cannot hold; they were replaced or left out\n");
  EXPECT_EQ(run({"-m", "highlight", "--quiet", "a\xF0\x9F\x98\x80"}).err, "");
  EXPECT_EQ(run({"-m", "highlight", "a\xE5\xA7\x93"}).err, "");
}

// With --encoding gbk the question bytes are sent unchanged, and the answer stays in GBK,
// separator included (A3 BB).
TEST_F(CliRunTest, ChineseQuestionInGbk) {
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok("<em>\xD0\xD5\xCA\xCF</em>"));
  const Outcome outcome = run({"-m", "highlight", "--encoding", "gbk", "\xD0\xD5\xCA\xCF"});
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_EQ(server.last_request().path(), std::string(kSearchPrefix) + "%D0%D5%CA%CF");
  EXPECT_EQ(outcome.out, "\xD0\xD5\xCA\xCF\xA3\xBB\n");
}

// Without -m the keywords method is used: two pages give three words. The JSON escapes quotes and
// backslashes, and each page reports its own keyword count.
TEST_F(CliRunTest, KeywordsAsJson) {
  serve_questions({"a,\"b\"", "a\\c"});
  const Outcome outcome = run({"--json", "\xE8\x82\xA1"});  // 股
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_EQ(outcome.out,
            "{\"index\":1,\"question\":\"\xE8\x82\xA1\",\"method\":\"keywords\",\"words\":[\"a\","
            "\"\\\"b\\\"\",\"a\\\\c\"],"
            "\"result\":\"a\xEF\xBC\x9B\\\"b\\\"\xEF\xBC\x9B"
            "a\\\\c\xEF\xBC\x9B\","
            "\"fetched\":true,\"links\":2,\"timeouts\":0,\"status\":\"ok\",\"reason\":\"\","
            "\"pages\":[{\"url\":\"" +
                server.url("/question/0.html") +
                "\",\"status\":\"ok\",\"keywords\":2,"
                "\"words\":[\"a\",\"\\\"b\\\"\"],\"reason\":\"\"},{\"url\":\"" +
                server.url("/question/1.html") +
                "\",\"status\":\"ok\",\"keywords\":1,\"words\":[\"a\\\\c\"],\"reason\":\"\"}]}\n");
}

// JSON is always UTF-8: the GBK question D0 D5 comes out as E5 A7 93, even though plain output
// would stay in GBK.
TEST_F(CliRunTest, JsonStaysUtf8WithGbkEncoding) {
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok("<em>\xD0\xD5</em>"));
  const Outcome outcome = run({"--json", "-m", "highlight", "--encoding", "gbk", "\xD0\xD5"});
  EXPECT_EQ(outcome.out,
            "{\"index\":1,\"question\":\"\xE5\xA7\x93\",\"method\":\"highlight\",\"words\":[\"\xE5\xA7\x93\"]"
            ",\"result\":"
            "\"\xE5\xA7\x93\xEF\xBC\x9B\",\"fetched\":true,\"links\":0,\"timeouts\":0,\"status\":\"ok\","
            "\"reason\":\"\",\"fragments\":[{\"text\":\"\xE5\xA7\x93\",\"count\":1,\"first\":1,"
            "\"tier\":\"whole\"}],\"coverage\":0.0}\n");
}

TEST_F(CliRunTest, BatchOnStandardInputOneLineEach) {
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    // Echoes the encoded question back as its only fragment.
    const std::string path = request.path();
    // Echoes what follows "word=", so each output line shows exactly what was sent; "a" shows as
    // %61.
    return ScriptedResponse::ok("<em>" + path.substr(path.find("word=") + 5) + "</em>");
  });
  const Outcome outcome = run({"-m", "highlight"},
                              "\xEF\xBB\xBF"
                              "a\r\n\nb\n");
  EXPECT_EQ(outcome.status, kExitOk);
  // The byte order mark and the carriage return are no part of the questions; the blank line is not
  // asked, and its answer is an empty line, so that answers stay paired with the lines.
  EXPECT_EQ(outcome.out, "%61\xEF\xBC\x9B\n\n%62\xEF\xBC\x9B\n");
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_THAT(outcome.err, HasSubstr("line 2 is blank; skipped"));
}

// Bad lines make the exit kExitUsage, yet the good lines around them are still asked and answered
// in place.
TEST_F(CliRunTest, BadLinesInABatchAreAnsweredEmptyAndTheBatchGoesOn) {
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    const std::string path = request.path();
    return ScriptedResponse::ok("<em>" + path.substr(path.find("word=") + 5) + "</em>");
  });
  // Line 2 is GBK, not UTF-8; line 3 holds a zero byte. Each gets its line, the last question its answer.
  const Outcome outcome = run({"-m", "highlight"}, std::string("a\n\xD0\xD5\xCA\xCF\nx\0y\nb\n", 13));
  EXPECT_EQ(outcome.status, kExitUsage);
  EXPECT_EQ(outcome.out, "%61\xEF\xBC\x9B\n\n\n%62\xEF\xBC\x9B\n");
  EXPECT_THAT(outcome.err, HasSubstr("line 2 is not valid UTF-8"));
  EXPECT_THAT(outcome.err, HasSubstr("line 3 holds a zero byte"));
  EXPECT_EQ(server.request_count(), 2u);

  // A line that cannot be decoded still gets a JSON record, with a null question and fetched
  // false, because no request was made for it.
  const Outcome json = run({"-m", "highlight", "--json"}, "\xFF\n");
  EXPECT_EQ(json.status, kExitUsage);
  EXPECT_THAT(json.out, HasSubstr("\"question\":null"));
  EXPECT_THAT(json.out, HasSubstr("\"fetched\":false"));
}

// Each text argument is its own question. The space inside "a b" is encoded as %20 and is not a
// question break.
TEST_F(CliRunTest, SeveralTextsAreSeveralQuestions) {
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    const std::string path = request.path();
    return ScriptedResponse::ok("<em>" + path.substr(path.find("word=") + 5) + "</em>");
  });
  const Outcome outcome = run({"-m", "highlight", "--encoding", "gbk", "a b", "c"});
  EXPECT_EQ(outcome.out, "%61%20%62\xA3\xBB\n%63\xA3\xBB\n");
}

// A line break inside a word would split one answer over several output lines, so plain output
// turns "\r\n" into two spaces. JSON keeps the word as written, escaped.
TEST_F(CliRunTest, LineBreakInsideAWordKeepsOneLinePerQuestion) {
  serve_questions({"a\r\nb"});
  const Outcome outcome = run({"--encoding", "gbk", "q"});
  EXPECT_EQ(outcome.out, "a  b\xA3\xBB\n");
  const Outcome json = run({"--json", "q"});
  EXPECT_THAT(json.out, HasSubstr("\"words\":[\"a\\r\\nb\"]"));
}

// Only the question "a" has a good search page; "b" gets the 503 default. A single failed question
// makes the whole run exit kExitFailed.
TEST_F(CliRunTest, ExitOneWhenASearchPageCannotBeFetched) {
  server.route_prefix(kSearchPrefix + std::string("%61"), ScriptedResponse::ok("<em>a</em>"));
  ScriptedResponse unavailable = ScriptedResponse::ok("<em>not a word</em>");
  unavailable.status_line = "HTTP/1.1 503 Service Unavailable";
  server.set_default(unavailable);
  const Outcome outcome = run({"-m", "highlight", "a", "b"});
  EXPECT_EQ(outcome.status, kExitFailed);
  // The error page's fragments are no words; the line stays, empty.
  EXPECT_EQ(outcome.out, "a\xEF\xBC\x9B\n\n");
  EXPECT_EQ(outcome.err,
            "lexomir-cli: TEXT 2: http_error: the search page came with HTTP 503\n"
            "lexomir-cli: 2 questions: 1 ok, 0 no results, 0 blocked, 1 failed\n");

  // --quiet hides both the error and the summary, but the exit code still reports the failure.
  const Outcome quiet = run({"-m", "highlight", "--quiet", "b"});
  EXPECT_EQ(quiet.status, kExitFailed);
  EXPECT_EQ(quiet.err, "");
}

// Nothing listens on the free port, so the search fails. The one question still gets its output
// line, an empty one.
TEST_F(CliRunTest, ClosedPortGivesExitOne) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const std::string host = "127.0.0.1:" + std::to_string(free_loopback_port());
  EXPECT_EQ(run_cli({"--host", host, "-q", "x"}, in, out, err), kExitFailed);
  EXPECT_EQ(out.str(), "\n");
}

// Progress counts questions and question pages and gives a rate per minute. It goes only to
// standard error, so standard output is the same with or without a terminal.
TEST_F(CliRunTest, ProgressOnlyOnATerminal) {
  serve_questions({"a", "b"});
  const Outcome terminal = run({"q", "r"}, "", true);
  EXPECT_THAT(terminal.err, HasSubstr("question 1 of 2, 1/2 pages"));
  EXPECT_THAT(terminal.err, HasSubstr("question 2 of 2, 2/2 pages"));
  EXPECT_THAT(terminal.err, HasSubstr("/min"));
  // The bar ends its line before the summary.
  EXPECT_THAT(terminal.err, HasSubstr("\nlexomir-cli: 2 questions: 2 ok"));
  EXPECT_EQ(terminal.out,
            "a\xEF\xBC\x9B"
            "b\xEF\xBC\x9B\na\xEF\xBC\x9B"
            "b\xEF\xBC\x9B\n");

  EXPECT_EQ(run({"q"}, "", false).err, "");
  EXPECT_EQ(run({"--quiet", "q"}, "", true).err, "");
}

// The search page is fetched directly and only question pages go through the proxy, so the record
// shows fetched true with one link and the status proxy_failed, not an empty answer.
TEST_F(CliRunTest, ProxyOptionIsTheProxyBox) {
  serve_questions({"a"});
  // Nothing listens at the proxy: the question page fails and nothing is appended, but the search page,
  // which never uses the proxy, was fetched; the run says the proxy failed rather than "no words".
  const std::string proxy = "127.0.0.1:" + std::to_string(free_loopback_port());
  const Outcome outcome = run({"--json", "-x", proxy, "q"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_THAT(outcome.out, HasSubstr("\"words\":[],\"result\":\"\",\"fetched\":true,\"links\":1"));
  EXPECT_THAT(outcome.out, HasSubstr("\"status\":\"proxy_failed\""));
  EXPECT_THAT(outcome.err,
              HasSubstr("TEXT 1: proxy_failed: the proxy " + proxy + " failed for all 1 question pages"));
}

}  // namespace
}  // namespace lexomir::testing

namespace lexomir::testing {
namespace {

// 北京大学 highlighted whole, then in parts, and 北大 besides: the result keeps only the whole, the cut shows
// all of them.
constexpr char kCutPage[] =
    "<em>\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7</em><em>\xB1\xB1\xBE\xA9</em><em>\xB4\xF3\xD1\xA7</em>"
    "<em>\xB1\xB1\xBE\xA9</em><em>\xB1\xB1\xB4\xF3</em>";

// With --cut, a tab follows the result and then every fragment with its tier and count. In CSV,
// after the byte order mark and the CRLF header, there is one row per fragment, and rows holds how
// many there are, here 4.
TEST_F(CliRunTest, TheCutShowsEveryFragmentBesideTheResult) {
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok(kCutPage));
  const Outcome plain = run({"-m", "highlight", "--cut", "北京大学"});
  EXPECT_EQ(plain.status, kExitOk) << plain.err;
  EXPECT_EQ(plain.out,
            "北京大学；北大；\t北京大学(whole×1)；北京(part×2)；大学(part×1)；北大(expansion×1)；\n");
  // Without --cut the line is the result alone, as always.
  EXPECT_EQ(run({"-m", "highlight", "北京大学"}).out, "北京大学；北大；\n");

  const Outcome csv = run({"-m", "highlight", "--cut", "--format", "csv", "北京大学"});
  EXPECT_EQ(csv.out,
            "\xEF\xBB\xBF"
            "index,question,status,method,fragment,count,tier,rows\r\n"
            "1,北京大学,ok,highlight,北京大学,1,whole,4\r\n"
            "1,北京大学,ok,highlight,北京,2,part,4\r\n"
            "1,北京大学,ok,highlight,大学,1,part,4\r\n"
            "1,北京大学,ok,highlight,北大,1,expansion,4\r\n");
}

// The keywords method has no highlighted fragments, so --cut without -m highlight is a usage
// error.
TEST_F(CliRunTest, TheCutIsTheHighlightMethods) {
  const Outcome outcome = run({"--cut", "北京大学"});
  EXPECT_EQ(outcome.status, kExitUsage);
  EXPECT_THAT(outcome.err, HasSubstr("--cut shows what the search page highlighted"));
}

}  // namespace
}  // namespace lexomir::testing

namespace lexomir::testing {
namespace {

// The fixture has no folder, so this test makes its own. Resuming checks what the existing file
// holds, and refuses to append cuts to an answer file or answers to a cut file. A resume with the
// matching kind succeeds.
TEST_F(CliRunTest, ACutAndAnAnswerFileAreNotResumedAsEachOther) {
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok(kCutPage));
  TempDir folder;
  const std::string cuts = folder.file("cuts.csv");
  const std::string answers = folder.file("answers.csv");
  ASSERT_EQ(run({"-m", "highlight", "--cut", "--format", "csv", "-o", cuts, "北京大学"}).status, kExitOk);
  ASSERT_EQ(run({"-m", "highlight", "--format", "csv", "-o", answers, "北京大学"}).status, kExitOk);

  const Outcome without_cut = run({"-m", "highlight", "--format", "csv", "-o", cuts, "--resume", "北京大学"});
  EXPECT_EQ(without_cut.status, kExitUsage);
  EXPECT_THAT(without_cut.err,
              HasSubstr("holds CSV cuts (a row per fragment) in UTF-8; resume it with --cut"));
  const Outcome with_cut =
      run({"-m", "highlight", "--cut", "--format", "csv", "-o", answers, "--resume", "北京大学"});
  EXPECT_EQ(with_cut.status, kExitUsage);
  EXPECT_THAT(with_cut.err, HasSubstr("holds CSV answers in UTF-8; resume it without --cut"));
  EXPECT_EQ(run({"-m", "highlight", "--cut", "--format", "csv", "-o", cuts, "--resume", "北京大学"}).status,
            kExitOk);
}

}  // namespace
}  // namespace lexomir::testing
