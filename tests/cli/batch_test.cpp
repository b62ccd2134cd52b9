// lexomir-cli on real batches: files, formats read back by other tools, resume after a kill, proxies in
// turn, several questions at once, retries, the fragments of a real page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "tests/cli/run_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/free_port.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"
#include "tests/support/tinyproxy_fixture.h"

namespace lexomir::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

constexpr char kSearchPrefix[] = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";

// The encoded question a search request asked for.
std::string asked(const RecordedRequest& request) {
  const std::string path = request.path();
  return path.substr(path.find("word=") + 5);
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(folder.ok());
  }

  struct Outcome {
    int status;
    std::string out;
    std::string err;
  };
  Outcome run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--host", server.host_port(), "--delay", "0"});
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_cli(args, in, out, err);
    return {status, out.str(), err.str()};
  }
  std::string file(const char* name) const { return folder.file(name); }

  // Every search page highlights the encoded question it was asked for.
  void echo_questions() {
    server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
      if (request.path().rfind(kSearchPrefix, 0) != 0) return std::nullopt;
      return ScriptedResponse::ok("<em>" + asked(request) + "</em>");
    });
  }

  LoopbackServer server;
  TempDir folder;
};

TEST_F(BatchTest, QuestionsFromFilesArgumentsAndStandardInputInThatOrder) {
  echo_questions();
  std::ofstream(file("q.txt")) << "\xEF\xBB\xBF"
                                  "a\r\n\n  \nb\n";
  const Outcome outcome = run({"-m", "highlight", "-i", file("q.txt"), "c", "-", "d"}, "e\n");
  EXPECT_EQ(outcome.status, kExitOk) << outcome.err;
  EXPECT_EQ(outcome.out,
            "%61\xEF\xBC\x9B\n\n\n%62\xEF\xBC\x9B\n%63\xEF\xBC\x9B\n%65\xEF\xBC\x9B\n%64\xEF\xBC\x9B\n");
  EXPECT_THAT(outcome.err, HasSubstr(file("q.txt") + ":2 is blank; skipped"));
  EXPECT_THAT(outcome.err, HasSubstr("5 questions: 5 ok, 0 no results, 0 blocked, 0 failed, 2 blank"));
}

TEST_F(BatchTest, VersionFromTheProject) {
  const Outcome outcome = run({"--version"});
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_THAT(outcome.out, ::testing::StartsWith("lexomir-cli "));
  EXPECT_THAT(outcome.out, ::testing::ContainsRegex("^lexomir-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_THAT(outcome.out, HasSubstr("\nLicence MIT: "));
}

// What a spreadsheet and a script read back: Python's csv and json modules, Chinese intact.
TEST_F(BatchTest, CsvAndJsonLinesReadBackByPython) {
  server.route_prefix(kSearchPrefix + std::string("%D6%D0"),  // 中
                      ScriptedResponse::ok("<em>\xD6\xD0</em><em>\xD6\xD0</em><em>a,\"b\"</em>"));
  server.set_default(ScriptedResponse::ok("nothing"));
  const Outcome csv = run({"-m", "highlight", "--format", "csv", "-o", file("out.csv"), "\xE4\xB8\xAD", "x"});
  EXPECT_EQ(csv.status, kExitOk) << csv.err;
  EXPECT_EQ(csv.out, "");
  const ProgramOutcome read_csv = run_python(
      "import csv,sys\n"
      "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
      "print('|'.join('/'.join(r) for r in rows))",
      {file("out.csv")});
  ASSERT_EQ(read_csv.status, 0) << read_csv.err;
  EXPECT_EQ(
      read_csv.out,
      "index/question/status/method/word/count/tier/rows|"
      "1/\xE4\xB8\xAD/ok/highlight/\xE4\xB8\xAD/2/whole/2|1/\xE4\xB8\xAD/ok/highlight/a,\"b\"/1/expansion/2|"
      "2/x/no_results/highlight////1\n");

  const Outcome jsonl = run({"-m", "highlight", "--json", "-o", file("out.jsonl"), "\xE4\xB8\xAD", "x"});
  EXPECT_EQ(jsonl.status, kExitOk) << jsonl.err;
  const ProgramOutcome read_jsonl = run_python(
      "import json,sys\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "  o = json.loads(line)\n"
      "  print(o['question'], o['status'], o['words'], [f['tier'] for f in o['fragments']])",
      {file("out.jsonl")});
  ASSERT_EQ(read_jsonl.status, 0) << read_jsonl.err;
  EXPECT_EQ(read_jsonl.out,
            "\xE4\xB8\xAD ok ['\xE4\xB8\xAD', 'a,\"b\"'] ['whole', 'expansion']\nx no_results [] []\n");
}

TEST_F(BatchTest, SeveralAtOnceKeepTheInputOrder) {
  // Earlier questions answer later, so that answers come back out of order.
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    const std::string question = asked(request);
    ScriptedResponse response = ScriptedResponse::ok("<em>" + question + "</em>");
    response.delay = std::chrono::milliseconds(question.size() > 3 ? 0 : 60 - 5 * (question[2] - '0'));
    return response;
  });
  std::string input;
  for (int i = 0; i < 12; ++i) input += std::to_string(i % 10) + "\n";
  const Outcome one = run({"-m", "highlight", "--json"}, input);
  server.clear_requests();
  const Outcome four = run({"-m", "highlight", "--json", "-j", "4"}, input);
  EXPECT_EQ(one.status, kExitOk);
  EXPECT_EQ(four.status, kExitOk);
  EXPECT_EQ(lines_of(four.out).size(), 12u);
  EXPECT_EQ(four.out, one.out);
  EXPECT_EQ(server.request_count(), 12u);
}

TEST_F(BatchTest, RetriesWhatALaterTryMayMendButNeverABlock) {
  ScriptedResponse unavailable = ScriptedResponse::ok("");
  unavailable.status_line = "HTTP/1.1 503 Service Unavailable";
  server.enqueue(unavailable);
  server.set_default(ScriptedResponse::ok("<em>w</em>"));
  const Outcome retried = run({"-m", "highlight", "--retry", "2", "q"});
  EXPECT_EQ(retried.status, kExitOk) << retried.err;
  EXPECT_EQ(retried.out, "w\xEF\xBC\x9B\n");
  EXPECT_EQ(server.request_count(), 2u);

  server.clear_requests();
  server.set_default(ScriptedResponse::ok("<title>\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4</title>"));
  const Outcome blocked = run({"-m", "highlight", "--retry", "2", "q"});
  EXPECT_EQ(blocked.status, kExitBlocked);
  EXPECT_EQ(server.request_count(), 1u);
}

// A search page whose connection ends early keeps the words that came, and is no answer for good: --retry
// and --resume ask it again.
TEST_F(BatchTest, PageThatBreaksOffIsAskedAgain) {
  const ScriptedResponse broken = ScriptedResponse::cut_mid_body("<em>w</em>" + std::string(2048, 'x'), 10);
  server.set_default(ScriptedResponse::ok("<em>w</em><em>v</em>"));
  server.enqueue(broken);
  const Outcome retried = run({"-m", "highlight", "--retry", "1", "q"});
  EXPECT_EQ(retried.status, kExitOk) << retried.err;
  EXPECT_EQ(retried.out, "w\xEF\xBC\x9Bv\xEF\xBC\x9B\n");
  EXPECT_EQ(server.request_count(), 2u);

  server.enqueue(broken);
  const std::vector<std::string> args = {"-m", "highlight", "--json", "-o", file("a.jsonl"), "q"};
  const Outcome first = run(args);
  EXPECT_EQ(first.status, kExitFailed);
  auto answer = nlohmann::json::parse(content_of(file("a.jsonl")));
  EXPECT_EQ(answer["status"], "cut_off");
  EXPECT_EQ(answer["words"], nlohmann::json::array({"w"}));
  EXPECT_THAT(answer["reason"].get<std::string>(),
              HasSubstr("broke off after 10 bytes of 2.0 KB (the connection closed before the end)"));

  std::vector<std::string> resume = args;
  resume.push_back("--resume");
  const Outcome second = run(resume);
  EXPECT_EQ(second.status, kExitOk) << second.err;
  answer = nlohmann::json::parse(content_of(file("a.jsonl")));
  EXPECT_EQ(answer["status"], "ok");
  EXPECT_EQ(server.request_count(), 4u);
}

TEST_F(BatchTest, PausesBetweenQuestions) {
  echo_questions();
  std::istringstream in("a\nb\nc\n");
  std::ostringstream out;
  std::ostringstream err;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run_cli({"--host", server.host_port(), "-m", "highlight", "--delay", "0.2"}, in, out, err),
            kExitOk);
  // Two pauses of at least 0.2 s each; the random part adds at most half again.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
}

// One proxy refuses everything: each page it fails is asked again through the other, so no answer loses a
// word; after three failures in a row it is set aside, said once, and the batch goes on through the other.
TEST_F(BatchTest, PageThatAProxyFailsIsAskedThroughTheNext) {
  Tinyproxy good;
  ASSERT_TRUE(good.ok()) << good.error();
  const std::string bad = "127.0.0.1:" + std::to_string(free_loopback_port());
  std::string search;
  for (int i = 0; i < 6; ++i) {
    const std::string path = "/question/" + std::to_string(i) + ".html";
    server.route(path, ScriptedResponse::ok("<meta name=\"keywords\" content=\"k" + std::to_string(i) +
                                            "\"/><meta name=\"d\">"));
    search += ">  <a href=\"" + server.url(path) + "\" ";
  }
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok(search));
  std::ofstream(file("proxies.txt")) << "# the office proxy\n" << good.proxy() << "\n";

  const Outcome outcome = run({"-x", bad, "--proxy-file", file("proxies.txt"), "--json", "q", "r"});
  EXPECT_EQ(outcome.status, kExitOk) << outcome.err;
  const auto answers = lines_of(outcome.out);
  ASSERT_EQ(answers.size(), 2u);
  for (const std::string& line : answers) {
    const auto answer = nlohmann::json::parse(line);
    EXPECT_EQ(answer["status"], "ok") << line;
    EXPECT_EQ(answer["words"].size(), 6u) << line;
    for (const auto& page : answer["pages"]) EXPECT_EQ(page["status"], "ok") << line;
  }
  // Pages 0, 1 and 2 went to the bad proxy first; after the third it was set aside.
  const std::string set_aside = "the proxy " + bad + " failed 3 pages in a row and is set aside";
  EXPECT_THAT(outcome.err, HasSubstr(set_aside));
  EXPECT_EQ(outcome.err.find(set_aside), outcome.err.rfind(set_aside));
  EXPECT_EQ(outcome.err.find(bad), outcome.err.find(set_aside) + 10) << outcome.err;
}

TEST_F(BatchTest, EveryProxySetAsideStopsTheBatch) {
  const std::string bad = "127.0.0.1:" + std::to_string(free_loopback_port());
  server.route("/q", ScriptedResponse::ok("<meta name=\"keywords\" content=\"k\"/><meta name=\"d\">"));
  server.route_prefix(
      kSearchPrefix,
      ScriptedResponse::ok(std::string(4, ' ') + ">  <a href=\"" + server.url("/q") + "\" >  <a href=\"" +
                           server.url("/q") + "\" >  <a href=\"" + server.url("/q") + "\" "));
  const Outcome outcome = run({"-x", bad}, "a\nb\nc\n");
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.out, "\n");
  EXPECT_THAT(outcome.err, HasSubstr("stopped: every proxy was set aside, and resume from line 2"));
}

// The highlights of a real search page, told apart from the question.
TEST_F(BatchTest, TiersOnARealPage) {
  server.route_prefix(kSearchPrefix, ScriptedResponse::ok(read_data_file("real/search-surname-0.html")));
  // 中国最长(姓)氏"爨<邯>汕/寺\武穆云籍鞲"有何含义?
  const std::string question =
      "\xE4\xB8\xAD\xE5\x9B\xBD\xE6\x9C\x80\xE9\x95\xBF(\xE5\xA7\x93)\xE6\xB0\x8F\"\xE7\x88\xA8<\xE9\x82\xAF>"
      "\xE6\xB1\x95/"
      "\xE5\xAF\xBA\\\xE6\xAD\xA6\xE7\xA9\x86\xE4\xBA\x91\xE7\xB1\x8D\xE9\x9E\xB2\"\xE6\x9C\x89\xE4"
      "\xBD\x95\xE5\x90\xAB\xE4\xB9\x89?";
  const Outcome outcome = run({"-m", "highlight", "--json", question});
  ASSERT_EQ(outcome.status, kExitOk) << outcome.err;
  const auto answer = nlohmann::json::parse(outcome.out);
  std::map<std::string, std::pair<std::string, int>> tiers;
  for (const auto& fragment : answer["fragments"]) {
    tiers[fragment["text"]] = {fragment["tier"], fragment["count"]};
  }
  EXPECT_EQ(tiers["\xE4\xB8\xAD\xE5\x9B\xBD\xE6\x9C\x80\xE9\x95\xBF\xE5\xA7\x93\xE6\xB0\x8F"].first,
            "part");                                                          // 中国最长姓氏
  EXPECT_EQ(tiers["\xE5\xA7\x93"], std::make_pair(std::string("part"), 34));  // 姓
  EXPECT_EQ(tiers["\xE5\xA7\x93\xE6\xB0\x8F\xE6\x9C\x80\xE9\x95\xBF"].first, "expansion");  // 姓氏最长
  EXPECT_EQ(tiers["\xE6\x9C\x89\xE4\xB8\xAD\xE5\x9B\xBD\xE6\x9C\x80\xE9\x95\xBF"].first,
            "expansion");  // 有中国最长
  // The page escapes the whole question it highlights: the fragment keeps its references as written and is
  // still the question.
  const std::string written =
      "\xE4\xB8\xAD\xE5\x9B\xBD\xE6\x9C\x80\xE9\x95\xBF(\xE5\xA7\x93)\xE6\xB0\x8F&quot;\xE7\x88\xA8&lt;"
      "\xE9\x82\xAF&gt;\xE6\xB1\x95/"
      "\xE5\xAF\xBA\\\xE6\xAD\xA6\xE7\xA9\x86\xE4\xBA\x91\xE7\xB1\x8D\xE9\x9E\xB2&quot;\xE6\x9C\x89\xE4"
      "\xBD\x95\xE5\x90\xAB\xE4\xB9\x89?";
  EXPECT_EQ(tiers.count(question), 0u);
  EXPECT_EQ(tiers[written].first, "whole");
  EXPECT_EQ(answer["fragments"][0]["first"], 1);
  const double coverage = answer["coverage"];
  EXPECT_GT(coverage, 0.99);  // every character of the question is in some part
}

// A batch killed midway is resumed: no answered question is asked again, no answer lost or doubled, and a
// record cut off by the kill is mended.
TEST_F(BatchTest, ResumeAfterAKill) {
  std::atomic<bool> hold{true};
  server.set_handler([&](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    const std::string question = asked(request);
    if (question == "%64" && hold) return ScriptedResponse::hang();  // "d" keeps the first run waiting
    return ScriptedResponse::ok("<em>" + question + "</em>");
  });
  std::ofstream(file("q.txt")) << "a\nb\nc\nd\ne\nf\n";
  const std::string out = file("answers.jsonl");
  const std::vector<std::string> args = {
      "--host",      server.host_port(), "-m", "highlight", "--delay=0", "-i",
      file("q.txt"), "--format=jsonl",   "-o", out,         "-q"};
  Child first(cli_run(args));
  ASSERT_TRUE(first.started()) << first.start_error();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (lines_of(content_of(out)).size() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(server.wait_for_requests(4));
  first.signal(SIGKILL);
  first.finish();
  ASSERT_EQ(lines_of(content_of(out)).size(), 3u);
  std::ofstream(out, std::ios::app)
      << "{\"index\":4,\"question\":\"d\",\"wor";  // as if the kill had cut a record

  hold = false;
  server.clear_requests();
  std::istringstream in;
  std::ostringstream ignored;
  std::ostringstream err;
  std::vector<std::string> again = args;
  again.push_back("--resume");
  EXPECT_EQ(run_cli(again, in, ignored, err), kExitOk) << err.str();

  std::vector<std::string> asked_again;
  for (const auto& request : server.requests()) asked_again.push_back(asked(request));
  EXPECT_THAT(asked_again, ElementsAre("%64", "%65", "%66"));
  std::vector<std::string> questions;
  for (const std::string& line : lines_of(content_of(out)))
    questions.push_back(nlohmann::json::parse(line)["question"]);
  EXPECT_THAT(questions, ElementsAre("a", "b", "c", "d", "e", "f"));

  // A failed answer is asked again on the next resume, and its place in the file stays its own; the lines
  // taken out of the input take their answers with them.
  server.set_handler([](const RecordedRequest&) -> std::optional<ScriptedResponse> {
    ScriptedResponse response = ScriptedResponse::ok("");
    response.status_line = "HTTP/1.1 500 Oops";
    return response;
  });
  std::ofstream(file("q.txt")) << "a\nz\nb\n";
  server.clear_requests();
  EXPECT_EQ(run_cli(again, in, ignored, err), kExitFailed);
  server.set_default(ScriptedResponse::ok("<em>z</em>"));
  server.set_handler(nullptr);
  EXPECT_EQ(run_cli(again, in, ignored, err), kExitOk) << err.str();
  questions.clear();
  std::vector<std::size_t> indexes;
  for (const std::string& line : lines_of(content_of(out))) {
    questions.push_back(nlohmann::json::parse(line)["question"]);
    indexes.push_back(nlohmann::json::parse(line)["index"]);
  }
  EXPECT_THAT(questions, ElementsAre("a", "z", "b"));
  EXPECT_THAT(indexes, ElementsAre(1u, 2u, 3u));
}

}  // namespace
}  // namespace lexomir::testing
