// The built lexomir-cli program, run as a user would: arguments, standard input, exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "lexomir/version.h"
#include "tests/cli/run_program.h"
#include "tests/support/free_port.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

// Runs the built program as a child process through run_program, passing arguments and standard
// input and reading back standard output, standard error and exit status. A LoopbackServer on a
// loopback port answers in place of the remote pages, reached through --host. Each test scripts
// the server's routes before calling run_program, because the program fetches while it runs. Two
// parameterised suites cover the endings: one maps each way a question can end to an exit status
// and an error message, and one checks, per format and encoding, that control bytes from pages
// reach neither stream raw.
extern char** environ;

namespace lexomir::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Every search request starts with this path and query, and the question follows word=
// percent-encoded, so tests route on this prefix and compare only the rest.
constexpr char kSearchPrefix[] = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";

TEST(Program, ChineseArgumentHighlighted) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  // The page answers with GBK bytes in two em spans, and the expected output holds one word in
  // UTF-8 with its separator, so the second span adds nothing.
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok("<em>\xD0\xD5\xCA\xCF</em><em>\xD0\xD5</em>"));
  const ProgramOutcome outcome =
      run_program({"-m", "highlight", "--host", server.host_port(), "\xE5\xA7\x93\xE6\xB0\x8F"});  // 姓氏
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "\xE5\xA7\x93\xE6\xB0\x8F\xEF\xBC\x9B\n");  // 姓氏；
  EXPECT_EQ(outcome.err, "");
  // The UTF-8 argument is sent re-encoded as GBK, each byte percent-encoded in capital hex.
  EXPECT_EQ(server.last_request().path(), std::string(kSearchPrefix) + "%D0%D5%CA%CF");
}

TEST(Program, GbkBatchOnStandardInputAsJson) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  // The keywords meta holds two comma-separated words in GBK, and the JSON below carries them as
  // UTF-8.
  server.route("/question/1.html",
               ScriptedResponse::ok("<meta name=\"keywords\" content=\"\xB9\xC9\xC6\xB1,st\"/>"
                                    "<meta name=\"description\">"));
  // Any question gets the same search page with one link to the question page, so both questions
  // share one result tail.
  server.route_prefix(kSearchPrefix,
                      ScriptedResponse::ok(">  <a href=\"" + server.url("/question/1.html") + "\" "));
  // Two questions come one per line on standard input in GBK, and --delay=0 removes the wait
  // between them.
  const ProgramOutcome outcome = run_program(
      {"--host", server.host_port(), "--encoding", "gbk", "--json", "--delay=0"}, "\xB9\xC9\nst\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Standard error is no terminal here: no progress bar, only the batch's summary.
  EXPECT_EQ(outcome.err, "lexomir-cli: 2 questions: 2 ok, 0 no results, 0 blocked, 0 failed\n");
  // Both JSON lines end with this tail, and only index and question differ.
  const std::string line_end =
      "\"method\":\"keywords\",\"words\":[\"\xE8\x82\xA1\xE7\xA5\xA8\",\"st\"],\"result\":"
      "\"\xE8\x82\xA1\xE7\xA5\xA8\xEF\xBC\x9Bst\xEF\xBC\x9B\","
      "\"fetched\":true,\"links\":1,\"timeouts\":0,\"status\":\"ok\",\"reason\":\"\",\"pages\":"
      "[{\"url\":\"" +
      server.url("/question/1.html") +
      "\",\"status\":\"ok\",\"keywords\":2,\"words\":[\"\xE8\x82\xA1\xE7\xA5\xA8\",\"st\"],\"reason\":\"\"}]}"
      "\n";
  // One JSON object per line, indexed from 1 in input order.
  EXPECT_EQ(outcome.out, "{\"index\":1,\"question\":\"\xE8\x82\xA1\"," + line_end +
                             "{\"index\":2,\"question\":\"st\"," + line_end);
}

TEST(Program, ExitStatuses) {
  // A port with no listener, so every connection fails.
  const std::string closed = "127.0.0.1:" + std::to_string(free_loopback_port());
  const ProgramOutcome unreachable = run_program({"--host", closed, "-m", "highlight", "x"});
  EXPECT_EQ(unreachable.status, 1);
  // A failed fetch still writes an empty result line and exits 1, with the reason on standard
  // error.
  EXPECT_EQ(unreachable.out, "\n");
  EXPECT_THAT(unreachable.err, HasSubstr("could not fetch the search page"));

  // An unknown option is a usage error: status 2, nothing on standard output.
  const ProgramOutcome usage = run_program({"--host", closed, "--colour"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, "lexomir-cli: unknown option '--colour' (see --help)\n");

  // With empty standard input and no question argument, the program exits 0 and writes nothing,
  // even though the host is closed.
  const ProgramOutcome nothing = run_program({"--host", closed}, "");
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "");

  const ProgramOutcome help = run_program({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("usage: lexomir-cli"));

  const ProgramOutcome version = run_program({"--version"});
  EXPECT_EQ(version.status, 0);
  // The notice follows the version line directly, with no extra newline.
  EXPECT_EQ(version.out, std::string("lexomir-cli ") + kVersion + "\n" + kVersionNotice);
}

// What the exit status says of a batch, one row per way a question can end.
struct ExitRow {
  // Also names the generated test case.
  const char* name;
  std::vector<std::string> args;  // after --host; the question comes last
  // Scripts the server before the program runs; rows that never reach a page leave it empty.
  std::function<void(LoopbackServer&)> arrange;
  int status;
  std::string err;  // words standard error holds ("" for nothing at all)
};

// Starts from ScriptedResponse::ok and replaces only the status line, keeping the body, so a 403
// or 500 can still carry a page.
ScriptedResponse answered_with(const char* status_line, std::string body) {
  ScriptedResponse response = ScriptedResponse::ok(std::move(body));
  response.status_line = status_line;
  return response;
}

// The program reports a page like this as a verification page, as the Blocked rows' messages show.
const char* const kCheckPage = "<title>\xB0\xD9\xB6\xC8\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4</title>";

class ExitStatusTest : public ::testing::TestWithParam<ExitRow> {};

TEST_P(ExitStatusTest, SaysHowTheBatchEnded) {
  const ExitRow& row = GetParam();
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  row.arrange(server);
  // The host and a zero delay come first, then the row's arguments, so any question in row.args
  // comes last.
  std::vector<std::string> args = {"--host", server.host_port(), "--delay=0"};
  args.insert(args.end(), row.args.begin(), row.args.end());
  const ProgramOutcome outcome = run_program(args);
  EXPECT_EQ(outcome.status, row.status) << outcome.err;
  // An empty err means standard error must be exactly empty; otherwise only a substring is
  // checked.
  if (row.err.empty()) {
    EXPECT_EQ(outcome.err, "");
  } else {
    EXPECT_THAT(outcome.err, HasSubstr(row.err));
  }
}

// Taken once at static start-up; nothing listens there, so the proxy given with -x cannot be
// reached.
const std::string kProxyNobodyListensAt = "127.0.0.1:" + std::to_string(free_loopback_port());

// Ok and NoResults exit 0; an HTTP error, a 700-byte question that is not sent, and a failed proxy
// exit 1; usage errors exit 2; blocked exits 3, also when another question in the same batch
// fails.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExitStatusTest,
    ::testing::Values(
        ExitRow{"Ok",
                {"-m", "highlight", "q"},
                [](LoopbackServer& s) { s.set_default(ScriptedResponse::ok("<em>w</em>")); },
                0,
                ""},
        ExitRow{"NoResults",
                {"-m", "highlight", "q"},
                [](LoopbackServer& s) { s.set_default(ScriptedResponse::ok("nothing")); },
                0,
                ""},
        ExitRow{
            "HttpError",
            {"-m", "highlight", "q"},
            [](LoopbackServer& s) { s.set_default(answered_with("HTTP/1.1 403 Forbidden", "<em>w</em>")); },
            1,
            "TEXT 1: http_error: the search page came with HTTP 403"},
        ExitRow{"NotSent",
                {"-m", "highlight", std::string(700, 'a')},
                [](LoopbackServer&) {},
                1,
                "not_sent: the question is 700 bytes"},
        ExitRow{"ProxyFailed",
                {"-x", kProxyNobodyListensAt, "q"},
                [](LoopbackServer& s) {
                  // The search page links to this keywords page, and the expected error names the
                  // unreachable proxy.
                  s.route("/q",
                          ScriptedResponse::ok("<meta name=\"keywords\" content=\"k\"/><meta name=\"d\">"));
                  s.set_default(ScriptedResponse::ok(">  <a href=\"" + s.url("/q") + "\" "));
                },
                1,
                "proxy_failed: the proxy " + kProxyNobodyListensAt},
        ExitRow{"Blocked",
                {"-m", "highlight", "q"},
                [](LoopbackServer& s) { s.set_default(ScriptedResponse::ok(kCheckPage)); },
                3,
                "blocked: the service answered with a verification page"},
        ExitRow{"BlockedWinsOverFailed",
                {"-m", "highlight", "blocked", "fails"},
                [](LoopbackServer& s) {
                  // %62 is the letter b percent-encoded, so only the question "blocked" gets the
                  // verification page, and "fails" falls through to the 500 default.
                  s.route_prefix(std::string(kSearchPrefix) + "%62", ScriptedResponse::ok(kCheckPage));
                  s.set_default(answered_with("HTTP/1.1 500 Oops", ""));
                },
                3,
                "2 questions: 0 ok, 0 no results, 1 blocked, 1 failed"},
        ExitRow{"UsageError", {"--colour"}, [](LoopbackServer&) {}, 2, "unknown option '--colour'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Program, StopsAfterThreeBlockedInARowAndSaysWhereToResume) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::ok(kCheckPage));
  const ProgramOutcome outcome =
      run_program({"--host", server.host_port(), "-m", "highlight"}, "a\nb\nc\nd\ne\n");
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(server.request_count(), 3u);
  // Each blocked question still writes an empty line.
  EXPECT_EQ(outcome.out, "\n\n\n");
  EXPECT_THAT(outcome.err, HasSubstr("stopped after 3 blocked questions in a row; wait before asking again, "
                                     "and resume from line 4"));
}

TEST(Program, LostOutputIsAFailure) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::ok("<em>w</em>"));
  // Standard output goes to /dev/full, where opening works but writes fail, so a lookup that
  // succeeds must still end with status 1.
  const ProgramOutcome full =
      run_program({"--host", server.host_port(), "-m", "highlight", "q"}, "", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_THAT(full.err, HasSubstr("cannot write to standard output"));
}

// What a page sends reaches no terminal raw, in any encoding or format, on standard output or standard error.
struct EscapeRow {
  const char* name;
  std::vector<std::string> args;
  // Scripts the server; the question itself comes on standard input.
  std::function<void(LoopbackServer&)> pages;
  std::string out;  // what standard output holds, "" for no check
  std::string err;  // what standard error holds, "" for no check
};

class ControlCharacterTest : public ::testing::TestWithParam<EscapeRow> {};

TEST_P(ControlCharacterTest, ReachTheTerminalAsEscapes) {
  const EscapeRow& row = GetParam();
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  row.pages(server);
  std::vector<std::string> args = {"--host", server.host_port(), "--delay=0"};
  args.insert(args.end(), row.args.begin(), row.args.end());
  // A single question, q, on standard input.
  const ProgramOutcome outcome = run_program(args, "q\n");
  EXPECT_THAT(outcome.out, HasSubstr(row.out));
  EXPECT_THAT(outcome.err, HasSubstr(row.err));
  // ESC, BEL and DEL must appear in neither stream, whatever the row; tab is not checked, and the
  // expected outputs keep it.
  for (const std::string* stream : {&outcome.out, &outcome.err}) {
    EXPECT_EQ(stream->find_first_of(std::string("\x1b\x07\x7f", 3)), std::string::npos) << *stream;
  }
}

// ESC ] 0 ; ... BEL retitles a terminal; ESC [ 2 K erases its line, ESC [ 2 J the screen.
const char kHostilePage[] = "<em>\x1b]0;PWNED\x07\x1b[2K\tx\x7f</em>";

// Every request gets the hostile page, so the highlighted word holds its control bytes.
void highlight_page(LoopbackServer& server) { server.set_default(ScriptedResponse::ok(kHostilePage)); }

// A question page whose keywords hold a GBK lead byte in front of an ESC, which would take the ESC into
// its character if the lead byte were believed.
void keywords_page(LoopbackServer& server) {
  // The lead byte \x81 stands right before ESC, and the expected output escapes each separately
  // rather than joining them into one character.
  server.route("/question/1.html",
               ScriptedResponse::ok("<meta name=\"keywords\" content=\"\x81\x1b[2J\"/><meta name=\"d\">"));
  server.route_prefix(kSearchPrefix,
                      ScriptedResponse::ok(">  <a href=\"" + server.url("/question/1.html") + "\" "));
}

// A redirect to a verification page whose Location holds the same.
void redirect_page(LoopbackServer& server) {
  // The search answers with a redirect whose URL carries the lead byte and ESC, and the default
  // route answers the request that follows it.
  server.route_prefix(kSearchPrefix, ScriptedResponse::redirect(server.url("/captcha?\x81\x1b[2J")));
  server.set_default(ScriptedResponse::ok("verify"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ControlCharacterTest,
    ::testing::Values(
        EscapeRow{"Plain",
                  {"-m", "highlight"},
                  highlight_page,
                  "\\x1B]0;PWNED\\x07\\x1B[2K\tx\\x7F\xEF\xBC\x9B\n",
                  ""},
        EscapeRow{"PlainGbk",
                  {"-m", "highlight", "--encoding", "gbk"},
                  highlight_page,
                  "\\x1B]0;PWNED\\x07\\x1B[2K\tx\\x7F\xA3\xBB\n",
                  ""},
        // JSON escapes keep the words exact for a reader of JSON.
        EscapeRow{"Json",
                  {"-m", "highlight", "--json"},
                  highlight_page,
                  "\"words\":[\"\\u001b]0;PWNED\\u0007\\u001b[2K\\tx\\u007f\"]",
                  ""},
        // A CSV cell keeps its tab; the other controls become visible, on standard output as in a file.
        EscapeRow{"Csv",
                  {"-m", "highlight", "--format", "csv"},
                  highlight_page,
                  ",\\x1B]0;PWNED\\x07\\x1B[2K\tx\\x7F,",
                  ""},
        EscapeRow{"CsvGbk",
                  {"-m", "highlight", "--format", "csv", "--encoding", "gbk"},
                  highlight_page,
                  ",\\x1B]0;PWNED\\x07\\x1B[2K\tx\\x7F,",
                  ""},
        EscapeRow{
            "KeywordsGbkLeadBeforeEsc", {"--encoding", "gbk"}, keywords_page, "\\x81\\x1B[2J\xA3\xBB\n", ""},
        EscapeRow{"KeywordsCsvGbkLeadBeforeEsc",
                  {"--encoding", "gbk", "--format", "csv"},
                  keywords_page,
                  ",\\x81\\x1B[2J,",
                  ""},
        EscapeRow{"RedirectLocationOnStandardError",
                  {"-m", "highlight", "--encoding", "gbk"},
                  redirect_page,
                  "",
                  "/captcha?\\x81\\x1B[2J)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexomir::testing
