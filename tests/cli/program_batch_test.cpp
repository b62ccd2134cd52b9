// Batches through the built lexomir-cli, as a user on a bad day meets them: many questions at once with some
// failing, a signal mid-batch, a proxy with a password, a service that is down, files of questions in
// another encoding, a list of proxies with a mistake in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/cli/run_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/free_port.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace lexomir::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kSearchPrefix[] = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";
constexpr char kCheckPage[] = "<title>\xB0\xD9\xB6\xC8\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4</title>";

// The question a search request asked, in GBK: every byte of it is sent percent-encoded.
std::string question_of(const RecordedRequest& request) {
  const std::string path = request.path();
  if (path.rfind(kSearchPrefix, 0) != 0) return "";
  std::string question;
  for (std::size_t i = std::string(kSearchPrefix).size(); i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      question += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      question += path[i];
    }
  }
  return question;
}

// One run of the program with its own data folder (the cookies), standard input from a file and both
// outputs into files, so that a test can signal it while it runs.
class Program {
 public:
  std::string file(const std::string& name) const { return folder_.file(name); }
  std::string data_home() const { return folder_.file("data"); }

  // in_path: where standard input comes from instead of a file holding input (such as a pipe).
  bool start(const std::vector<std::string>& args, const std::string& input = "",
             const std::string& in_path = "") {
    ProgramRun run = cli_run(args, input);
    run.input_path = in_path;
    run.environment = {"XDG_DATA_HOME=" + data_home()};
    child_ = std::make_unique<Child>(run);
    return child_->started();
  }

  void signal(int number) const { child_->signal(number); }
  // The program's arguments as every local user reads them (ps, /proc), NULs between them.
  std::string command_line() const {
    return content_of("/proc/" + std::to_string(child_->pid()) + "/cmdline");
  }

  // Waits until the program's signal masks in /proc say what wanted does (a field such as "SigCgt" or
  // "ShdPnd" holds number, or not); false at the bound.
  bool wait_for_mask(const std::string& field, int number, bool wanted) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::istringstream status(content_of("/proc/" + std::to_string(child_->pid()) + "/status"));
      for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(field.size() + 1), nullptr, 16);
        if (((mask >> (number - 1)) & 1) == (wanted ? 1u : 0u)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The exit status, or -1 when it ended by a signal or did not end within the bound (then it is killed).
  int finish(std::chrono::seconds bound = std::chrono::seconds(60)) { return child_->finish(bound); }
  // The signal that ended the last run, or 0.
  int ended_by() const { return child_->ended_by(); }

  int run(const std::vector<std::string>& args, const std::string& input = "") {
    return start(args, input) ? finish() : -1;
  }
  std::string out() const { return child_->out(); }
  std::string err() const { return child_->err(); }

 private:
  TempDir folder_;
  std::unique_ptr<Child> child_;
};

std::string numbered_questions(int count) {
  std::string input;
  char line[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "q%04d\n", i);
    input += line;
  }
  return input;
}

// Every answer once, in input order, while the workers send messages to standard error (a question that
// GBK cannot hold whole) and failing questions send theirs from the batch's thread: the two streams used to
// race, and answers came out twice.
struct FormatRow {
  const char* name;
  std::vector<std::string> args;
};

class EveryAnswerOnceTest : public ::testing::TestWithParam<FormatRow> {};

TEST_P(EveryAnswerOnceTest, FourJobsWithFailingQuestions) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    const std::string question = question_of(request);
    if (!question.empty() && question.back() == '7') {
      ScriptedResponse failed = ScriptedResponse::ok("oops");
      failed.status_line = "HTTP/1.1 500 Oops";
      return failed;
    }
    return ScriptedResponse::ok("<em>" + question + "</em>");
  });
  // Questions 3, 13, 23, ... end in an emoji, which GBK has no place for.
  constexpr char kEmoji[] = "\xF0\x9F\x98\x80";
  std::vector<std::string> questions;
  std::string input;
  for (int i = 1; i <= 500; ++i) {
    char question[16];
    std::snprintf(question, sizeof question, "q%04d", i);
    questions.push_back(std::string(question) + (i % 10 == 3 ? kEmoji : ""));
    input += questions.back() + "\n";
  }
  std::vector<std::string> args = {"-m",      "highlight", "--host", server.host_port(),
                                   "--delay", "0",         "-j",     "4"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  Program program;
  EXPECT_EQ(program.run(args, input), 1) << program.err();

  const std::vector<std::string> answers = lines_of(program.out());
  ASSERT_EQ(answers.size(), 500u);
  const bool json = !GetParam().args.empty();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const bool fails = i % 10 == 6;
    if (json) {
      const auto record = nlohmann::json::parse(answers[i]);
      // The question as asked: what GBK cannot hold became "?".
      EXPECT_EQ(record["question"].get<std::string>().substr(0, 5), questions[i].substr(0, 5));
      EXPECT_EQ(record["status"], fails ? "http_error" : "ok");
    } else if (fails) {
      EXPECT_EQ(answers[i], "") << "line " << i + 1;
    } else {
      EXPECT_THAT(answers[i], ::testing::StartsWith(questions[i].substr(0, 5))) << "line " << i + 1;
    }
  }
  // One message a line, none cut into by another: 50 failed, 50 replaced characters, the summary.
  const std::vector<std::string> messages = lines_of(program.err());
  EXPECT_EQ(messages.size(), 101u);
  for (const std::string& message : messages) EXPECT_THAT(message, ::testing::StartsWith("lexomir-cli: "));
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryAnswerOnceTest,
                         ::testing::Values(FormatRow{"Plain", {}}, FormatRow{"JsonLines", {"--json"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal mid-batch: the answers written are whole, the ones under way are dropped, the cookies of the run
// are kept, the exit status says which signal, and a resumed batch asks only the rest.
struct SignalRow {
  const char* name;
  int signal;
  int status;
};

class SignalTest : public ::testing::TestWithParam<SignalRow> {};

TEST_P(SignalTest, StopsTidilyAndResumesWithTheRest) {
  // The first two questions are answered, with a cookie that lasts; the rest hang until the client leaves.
  std::atomic<bool> hang{true};
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_handler([&hang](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    const std::string question = question_of(request);
    if (question == "q0001" || question == "q0002" || !hang) {
      ScriptedResponse answer = ScriptedResponse::ok("<em>" + question + "</em>");
      answer.headers = {"Set-Cookie: kept=" + question + "; Max-Age=3600; Path=/"};
      return answer;
    }
    return ScriptedResponse::hang();
  });
  Program program;
  ASSERT_TRUE(std::ofstream(program.file("questions.txt")) << numbered_questions(8));
  const std::string output = program.file("answers.jsonl");
  const std::vector<std::string> args = {
      "-m", "highlight", "--host", server.host_port(),           "--delay", "0", "-j", "2", "--json",
      "-o", output,      "-i",     program.file("questions.txt")};
  ASSERT_TRUE(program.start(args));
  // Both workers wait on a page that will not come, and the two answers before are written.
  ASSERT_TRUE(server.wait_for_requests(4));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (lines_of(content_of(output)).size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  program.signal(GetParam().signal);
  // Bounded well below the pages' own minute: the transfers in flight are cancelled.
  EXPECT_EQ(program.finish(std::chrono::seconds(30)), GetParam().status) << program.err();

  const std::vector<std::string> records = lines_of(content_of(output));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(records[0])["question"], "q0001");
  EXPECT_EQ(nlohmann::json::parse(records[1])["question"], "q0002");
  EXPECT_THAT(program.err(), HasSubstr(std::string("interrupted by ") + GetParam().name +
                                       ", and resume from " + program.file("questions.txt") + ":3"));
  EXPECT_THAT(program.err(), HasSubstr("2 questions: 2 ok"));
  EXPECT_THAT(content_of(program.data_home() + "/Lexomir/cookies.txt"), HasSubstr("kept"));

  hang = false;
  server.clear_requests();
  Program again;
  EXPECT_EQ(again.run({"-m", "highlight", "--host", server.host_port(), "--delay", "0", "--json", "-o",
                       output, "--resume", "-i", program.file("questions.txt")}),
            0)
      << again.err();
  std::vector<std::string> asked;
  for (const RecordedRequest& request : server.requests()) asked.push_back(question_of(request));
  EXPECT_THAT(asked, ::testing::ElementsAre("q0003", "q0004", "q0005", "q0006", "q0007", "q0008"));
  EXPECT_EQ(lines_of(content_of(output)).size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Rows, SignalTest,
                         ::testing::Values(SignalRow{"SIGINT", SIGINT, 130},
                                           SignalRow{"SIGTERM", SIGTERM, 143},
                                           SignalRow{"SIGHUP", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// Waiting for a line of standard input, the batch cannot stop until the line comes; a second Ctrl+C ends
// the program at once, by that signal.
TEST(ProgramBatch, SecondSignalEndsAtOnce) {
  Program program;
  const std::string pipe = program.file("questions");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Held open for writing and never written: the program's read waits for good.
  const int writer = open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const std::string closed = "127.0.0.1:" + std::to_string(free_loopback_port());
  ASSERT_TRUE(program.start({"--host", closed, "-m", "highlight"}, "", pipe));
  ASSERT_TRUE(program.wait_for_mask("SigCgt", SIGINT, true));
  program.signal(SIGINT);
  // The batch says at once that it heard, though its read goes on waiting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (program.err().find("stopping") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(program.err(),
            "lexomir-cli: interrupted by SIGINT; stopping, and the answers under way are dropped\n");
  program.signal(SIGINT);
  EXPECT_EQ(program.finish(std::chrono::seconds(30)), -1);
  EXPECT_EQ(program.ended_by(), SIGINT);
  close(writer);
}

// A proxy that wants its password: the password shows nowhere, not in a message, a reason or a record.
TEST(ProgramBatch, ProxyPasswordNeverShown) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  std::string search;
  for (int i = 0; i < 3; ++i)
    search += ">  <a href=\"" + server.url("/question/" + std::to_string(i)) + "\" ";
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok(search));
  ScriptedResponse wants_password = ScriptedResponse::ok("who are you");
  wants_password.status_line = "HTTP/1.1 407 Proxy Authentication Required";
  server.route_prefix("/question/", wants_password);
  const std::string proxy = "alice:SECRET@" + server.host_port();

  Program program;
  EXPECT_EQ(program.run({"--host", server.host_port(), "-x", proxy, "--json", "q"}), 1);
  const std::string shown = "alice:***@" + server.host_port();
  EXPECT_THAT(program.out(), HasSubstr("proxy_failed"));
  EXPECT_THAT(program.out(), HasSubstr("the proxy " + shown + " answered HTTP 407"));
  EXPECT_THAT(program.err(), HasSubstr("the proxy " + shown + " failed 3 pages in a row"));
  EXPECT_THAT(program.out() + program.err(), Not(HasSubstr("SECRET")));
  // It did reach the proxy, so it was used as given.
  EXPECT_EQ(server.requests().back().header("Proxy-Authorization"), "Basic YWxpY2U6U0VDUkVU");
}

// "alice:SECRET" is no proxy (its @HOST:PORT left out), and no more of it than "alice:" is ever shown.
TEST(ProgramBatch, ProxyTextWithoutItsHostNeverShown) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.route_prefix(kSearchPrefix,
                      ScriptedResponse::ok(">  <a href=\"" + server.url("/question/1") + "\" "));
  server.set_default(ScriptedResponse::ok("<meta name=\"keywords\" content=\"w\"/>"));
  Program program;
  EXPECT_EQ(program.run({"--host", server.host_port(), "-x", "alice:SECRETpw", "--json", "q"}), 1);
  EXPECT_THAT(program.out(), HasSubstr("\"status\":\"proxy_failed\""));
  EXPECT_THAT(program.out(), HasSubstr("the proxy alice:*** failed"));
  EXPECT_THAT(program.out() + program.err(), Not(HasSubstr("SECRET")));
}

// A password given with -x is blanked in the program's own arguments, which every local user can read.
TEST(ProgramBatch, PasswordLeavesTheCommandLine) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::hang());
  const std::string proxy = "127.0.0.1:" + std::to_string(free_loopback_port());
  Program program;
  ASSERT_TRUE(program.start({"--host", server.host_port(), "-qx", "alice:SECRET@" + proxy, "--delay=0",
                             "--proxy=bob:p@ss:w@" + proxy, "q"}));
  const std::string blanked = std::string("-qx\0alice:******@", 17) + proxy;
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    seen = program.command_line();
    if (seen.find(blanked) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_THAT(seen, HasSubstr(blanked));
  EXPECT_THAT(seen, HasSubstr(std::string("--proxy=bob:******@", 19) + proxy + std::string("\0q\0", 3)));
  EXPECT_THAT(seen, HasSubstr(std::string("--host\0", 7) + server.host_port()));
  EXPECT_THAT(seen, Not(HasSubstr("SECRET")));
}

TEST(ProgramBatch, StopsAfterFiveUnreachableInARow) {
  const std::string closed = "127.0.0.1:" + std::to_string(free_loopback_port());
  Program program;
  EXPECT_EQ(program.run({"--host", closed, "-m", "highlight", "--delay", "0"}, numbered_questions(9)), 1);
  EXPECT_EQ(program.out(), "\n\n\n\n\n");
  EXPECT_THAT(program.err(),
              HasSubstr("stopped after 5 unreachable questions in a row; check the network and "
                        "the service, and resume from line 6"));
  EXPECT_THAT(program.err(), HasSubstr("5 questions: 0 ok, 0 no results, 0 blocked, 5 failed"));
}

// --resume leaves blocked answers alone unless told, and the block message names the option.
TEST(ProgramBatch, ResumeAsksBlockedQuestionsAgainWhenTold) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.route(std::string(kSearchPrefix) + "%62", ScriptedResponse::ok(kCheckPage));
  server.set_default(ScriptedResponse::ok("<em>w</em>"));
  Program program;
  const std::string output = program.file("answers.csv");
  const std::vector<std::string> args = {"--host", server.host_port(), "-m",  "highlight", "--delay",
                                         "0",      "--format",         "csv", "-o",        output};
  EXPECT_EQ(program.run(args, "a\nb\nc\n"), 3);

  server.clear_requests();
  std::vector<std::string> resume = args;
  resume.push_back("--resume");
  EXPECT_EQ(program.run(resume, "a\nb\nc\n"), 0) << program.err();
  EXPECT_EQ(server.request_count(), 0u);

  resume.push_back("--retry-blocked");
  server.route(std::string(kSearchPrefix) + "%62", ScriptedResponse::ok("<em>now</em>"));
  EXPECT_EQ(program.run(resume, "a\nb\nc\n"), 0) << program.err();
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(question_of(server.requests()[0]), "b");
  EXPECT_THAT(content_of(output), HasSubstr("now"));
}

TEST(ProgramBatch, BlockMessageNamesRetryBlocked) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::ok(kCheckPage));
  Program program;
  EXPECT_EQ(program.run({"--host", server.host_port(), "-m", "highlight", "--delay", "0"}, "a\nb\nc\nd\n"),
            3);
  EXPECT_THAT(program.err(),
              HasSubstr("stopped after 3 blocked questions in a row; wait before asking again, "
                        "and resume from line 4 with --resume --retry-blocked"));
}

// A file of questions in another encoding than the one chosen: one message that says what it looks like and
// how to read it, exit 2, nothing asked.
struct EncodingRow {
  const char* name;
  std::string bytes;
  std::vector<std::string> args;
  int status;
  std::string says;  // "" when the file is read and asked
};

class InputEncodingTest : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(InputEncodingTest, SaysWhatTheFileLooksLike) {
  const EncodingRow& row = GetParam();
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::ok("<em>w</em>"));
  Program program;
  const std::string questions = program.file("titles.txt");
  ASSERT_TRUE(std::ofstream(questions, std::ios::binary) << row.bytes);
  std::vector<std::string> args = {"--host", server.host_port(), "-m", "highlight", "--delay", "0",
                                   "-i",     questions};
  args.insert(args.end(), row.args.begin(), row.args.end());
  EXPECT_EQ(program.run(args), row.status) << program.err();
  if (row.says.empty()) {
    EXPECT_EQ(server.request_count(), 2u);
    EXPECT_EQ(program.err(), "lexomir-cli: 2 questions: 2 ok, 0 no results, 0 blocked, 0 failed\n");
  } else {
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(program.out(), "");
    EXPECT_EQ(program.err(), "lexomir-cli: '" + questions + "' " + row.says + " (see --help)\n");
  }
}

// 北京 and 大学 in each encoding.
INSTANTIATE_TEST_SUITE_P(
    Rows, InputEncodingTest,
    ::testing::Values(
        EncodingRow{"Gbk",
                    "\xB1\xB1\xBE\xA9\r\n\xB4\xF3\xD1\xA7\r\n",
                    {},
                    2,
                    "looks like GBK, not UTF-8: to read it, say --encoding gbk"},
        EncodingRow{"GbkRead", "\xB1\xB1\xBE\xA9\r\n\xB4\xF3\xD1\xA7\r\n", {"--encoding", "gbk"}, 0, ""},
        EncodingRow{
            "Utf16LeByItsMark",
            std::string("\xFF\xFE\x17\x53\xAC\x4E\r\0\n\0\x27\x59\x66\x5B\r\0\n\0", 18),
            {},
            2,
            "looks like UTF-16LE (by its byte-order mark), which is not read here: save it as UTF-8, or "
            "as GBK and say --encoding gbk"},
        EncodingRow{
            "Utf16LeByItsZeroBytes",
            std::string("a\0\n\0b\0\n\0", 8),
            {},
            2,
            "looks like UTF-16LE (by its zero bytes), which is not read here: save it as UTF-8, or as "
            "GBK and say --encoding gbk"},
        EncodingRow{
            "Utf16BeByItsMark",
            std::string("\xFE\xFF\x53\x17\x4E\xAC\0\n\x59\x27\x5B\x66\0\n", 14),
            {},
            2,
            "looks like UTF-16BE (by its byte-order mark), which is not read here: save it as UTF-8, or "
            "as GBK and say --encoding gbk"},
        EncodingRow{"Utf8UnderGbk",
                    "\xE5\x8C\x97\xE4\xBA\xAC\n\xE5\xA4\xA7\xE5\xAD\xA6\n",
                    {"--encoding", "gbk"},
                    2,
                    "looks like UTF-8, not GBK: to read it, say --encoding utf-8"},
        EncodingRow{
            "Utf8WithBom", "\xEF\xBB\xBF\xE5\x8C\x97\xE4\xBA\xAC\n\xE5\xA4\xA7\xE5\xAD\xA6\n", {}, 0, ""},
        EncodingRow{"AsciiUnderGbk", "a\nb\n", {"--encoding", "gbk"}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --proxy-file is checked before anything is asked: a bad line is named with its number, exit 2.
struct ProxyLineRow {
  const char* name;
  std::string line;
  std::string says;  // "" when the line is a proxy
};

class ProxyFileTest : public ::testing::TestWithParam<ProxyLineRow> {};

TEST_P(ProxyFileTest, BadLinesAreNamed) {
  const ProxyLineRow& row = GetParam();
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::ok("nothing"));
  Program program;
  const std::string proxies = program.file("proxies.txt");
  ASSERT_TRUE(std::ofstream(proxies) << "# the office proxies\n\n127.0.0.1:3128\n" << row.line << "\n");
  const int status =
      program.run({"--host", server.host_port(), "--proxy-file", proxies, "--delay", "0", "q"});
  if (row.says.empty()) {
    EXPECT_EQ(status, 0) << program.err();
    EXPECT_EQ(server.request_count(), 1u);
  } else {
    EXPECT_EQ(status, 2);
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_THAT(program.err(), HasSubstr("lexomir-cli: " + proxies + ":4: " + row.says));
    EXPECT_THAT(program.err(), Not(HasSubstr("SECRET")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProxyFileTest,
    ::testing::Values(ProxyLineRow{"HostAndPort", "proxy.example:8080", ""},
                      ProxyLineRow{"Http", "http://proxy.example:8080", ""},
                      ProxyLineRow{"V6", "[::1]:3128", ""},
                      ProxyLineRow{"UserAndPassword", "  alice:p@ss@proxy.example:8080  ", ""},
                      ProxyLineRow{"Comment", "# [::1", ""},
                      ProxyLineRow{"NoPort", "proxy.example", "'proxy.example' is no proxy: no :PORT"},
                      // A text that is no proxy is shown no further than its first colon: what follows
                      // may be a password.
                      ProxyLineRow{"PortTooLarge", "alice:SECRET@proxy.example:65536",
                                   "'alice:***' is no proxy: a port outside 1 to 65535"},
                      ProxyLineRow{"PasswordWithoutHost", "alice:SECRETpw",
                                   "'alice:***' is no proxy: no port after ':' (USER:PASSWORD needs "
                                   "@HOST:PORT after it)"},
                      ProxyLineRow{"PasswordWithoutPort", "alice:SECRET@proxy.example",
                                   "'alice:***' is no proxy: no :PORT"},
                      ProxyLineRow{"V6Unclosed", "[::1:3128",
                                   "'[:***' is no proxy: an IPv6 address without its ']'"},
                      ProxyLineRow{"Blank", "proxy example:80",
                                   "'proxy example:***' is no proxy: a blank or control character"},
                      ProxyLineRow{"Socks", "socks5://proxy.example:1080",
                                   "'socks5:***' is no proxy: a scheme other than http://"},
                      ProxyLineRow{"EmptyUser", "@proxy.example:80",
                                   "'@proxy.example:***' is no proxy: an empty user before '@'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A --proxy-file as a whole: one that names no proxy would connect directly, from the address the proxies
// were meant to hide; a byte-order mark is the file's, not the first proxy's.
struct ProxyFileRow {
  const char* name;
  std::string content;
  std::string says;  // "" when the file is a list of proxies
};

class ProxyFileWholeTest : public ::testing::TestWithParam<ProxyFileRow> {};

TEST_P(ProxyFileWholeTest, NamesNoProxyIsAUsageError) {
  const ProxyFileRow& row = GetParam();
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::ok("nothing"));
  Program program;
  const std::string proxies = program.file("proxies.txt");
  ASSERT_TRUE(std::ofstream(proxies, std::ios::binary) << row.content);
  const int status =
      program.run({"--host", server.host_port(), "--proxy-file", proxies, "--delay", "0", "q"});
  if (row.says.empty()) {
    EXPECT_EQ(status, 0) << program.err();
    EXPECT_EQ(server.request_count(), 1u);
  } else {
    EXPECT_EQ(status, 2);
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(program.err(), "lexomir-cli: '" + proxies + "' " + row.says + " (see --help)\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProxyFileWholeTest,
    ::testing::Values(
        ProxyFileRow{"Empty", "",
                     "holds no proxy (every line is blank or a comment): give HOST:PORT on a line"},
        ProxyFileRow{"CommentsOnly", "# the office proxies\r\n\r\n  # none yet\r\n",
                     "holds no proxy (every line is blank or a comment): give HOST:PORT on a line"},
        ProxyFileRow{"BomAndCommentsOnly", "\xEF\xBB\xBF# none\n",
                     "holds no proxy (every line is blank or a comment): give HOST:PORT on a line"},
        ProxyFileRow{"BomThenProxy",
                     "\xEF\xBB\xBF"
                     "127.0.0.1:3128\r\n",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexomir::testing
