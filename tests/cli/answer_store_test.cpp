// The file behind -o as the built program keeps it: locked for the run, refused and left byte for byte when
// --resume cannot read it whole, answers cut short asked again, one record per input line however often a
// batch is resumed, links given and links planted, cells a spreadsheet would run.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "tests/cli/run_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace lexomir::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

constexpr char kSearchPrefix[] = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";

std::string asked(const RecordedRequest& request) {
  const std::string path = request.path();
  return path.substr(path.find("word=") + 5);
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

class AnswerStoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(folder.ok());
    // Every search page highlights the question it was asked for, then "x": two words, two CSV rows.
    server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
      if (request.path().rfind(kSearchPrefix, 0) != 0) return std::nullopt;
      return ScriptedResponse::ok("<em>" + asked(request) + "</em><em>x</em>");
    });
  }

  ProgramOutcome run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--host", server.host_port(), "--delay", "0", "-m", "highlight"});
    return run_program(args, input);
  }
  std::vector<std::string> asked_questions() const {
    std::vector<std::string> questions;
    for (const auto& request : server.requests()) questions.push_back(asked(request));
    return questions;
  }
  std::string file(const char* name) const { return folder.file(name); }

  LoopbackServer server;
  TempDir folder;
};

// What a file holds before the resume that must refuse it, and how that resume is asked.
struct RefusedRow {
  const char* name;
  std::function<std::string(AnswerStoreTest&)> content;
  std::vector<std::string> resume_args;
  const char* said;
};

class RefusedTest : public AnswerStoreTest, public ::testing::WithParamInterface<RefusedRow> {};

// A file written by the program itself, from six questions a to f.
std::string written(AnswerStoreTest& test, std::vector<std::string> args) {
  const std::string path = test.folder.file("made");
  args.insert(args.end(), {"-o", path, "a", "b", "c", "d", "e", "f"});
  const ProgramOutcome made = test.run(args);
  EXPECT_EQ(made.status, 0) << made.err;
  return content_of(path);
}

std::string junk() {
  std::mt19937 random(18);
  std::string bytes(1 << 20, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  bytes[0] = '\x07';
  return bytes;
}

// One line of a file changed; lines count from 1.
std::string with_line(const std::string& content, std::size_t number,
                      const std::function<void(std::string&)>& edit) {
  std::vector<std::string> lines = lines_of(content);
  edit(lines.at(number - 1));
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST_P(RefusedTest, LeftByteForByte) {
  const RefusedRow& row = GetParam();
  const std::string content = row.content(*this);
  const std::string path = file("answers");
  write_file(path, content);
  server.clear_requests();
  std::vector<std::string> args = row.resume_args;
  args.insert(args.end(), {"--resume", "-o", path, "a", "b"});
  const ProgramOutcome outcome = run(args);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_THAT(outcome.err, HasSubstr(row.said));
  EXPECT_TRUE(content_of(path) == content) << "the file was changed";
  EXPECT_THAT(asked_questions(), ElementsAre());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedTest,
    ::testing::Values(
        RefusedRow{"CsvResumedAsJson",
                   [](auto& t) {
                     return written(t, {"--format", "csv"});
                   },
                   {"--json"},
                   "holds CSV answers in UTF-8; resume it with --format csv"},
        RefusedRow{"JsonResumedAsCsv",
                   [](auto& t) { return written(t, {"--json"}); },
                   {"--format", "csv"},
                   "holds JSON Lines answers; resume it with --format jsonl"},
        RefusedRow{"NotesAsJson",
                   [](auto&) { return std::string("to ask:\n- \xE5\x8C\x97\xE4\xBA\xAC\n"); },
                   {"--json"},
                   "is not a file of lexomir-cli answers"},
        RefusedRow{"NotesAsCsv",
                   [](auto&) { return std::string("to ask:\n- \xE5\x8C\x97\xE4\xBA\xAC\n"); },
                   {"--format", "csv"},
                   "is not a file of lexomir-cli answers"},
        RefusedRow{
            "JunkAsJson", [](auto&) { return junk(); }, {"--json"}, "is not a file of lexomir-cli answers"},
        RefusedRow{"JunkAsCsv",
                   [](auto&) { return junk(); },
                   {"--format", "csv"},
                   "is not a file of lexomir-cli answers"},
        RefusedRow{
            "StrayQuoteInsideACellOfRow5",
            [](auto& t) {
              return with_line(written(t, {"--format", "csv"}), 5, [](std::string& l) { l.insert(3, "\""); });
            },
            {"--format", "csv"},
            "is damaged at line 5 (a quote inside a cell)"},
        RefusedRow{
            "StrayQuoteOpeningACellOfRow5",
            [](auto& t) {
              return with_line(written(t, {"--format", "csv"}), 5, [](std::string& l) { l.insert(2, "\""); });
            },
            {"--format", "csv"},
            "is damaged at line 5"},
        RefusedRow{
            "RowWithACellMissing",
            [](auto& t) {
              return with_line(written(t, {"--format", "csv"}), 4, [](std::string& l) { l.erase(0, 2); });
            },
            {"--format", "csv"},
            "is damaged at line 4 (7 cells where an answer has 8)"},
        RefusedRow{"JsonLineWithoutStatus",
                   [](auto& t) {
                     return with_line(written(t, {"--json"}), 3,
                                      [](std::string& l) { l = "{\"index\":3,\"question\":\"c\"}"; });
                   },
                   {"--json"},
                   "is damaged at line 3"},
        RefusedRow{"HighlightJsonResumedAsKeywords",
                   [](auto& t) { return written(t, {"--json"}); },
                   {"--json", "-m", "keywords"},
                   "holds highlight answers; resume it with -m highlight"},
        RefusedRow{"HighlightCsvResumedAsKeywords",
                   [](auto& t) {
                     return written(t, {"--format", "csv"});
                   },
                   {"--format", "csv", "-m", "keywords"},
                   "holds highlight answers; resume it with -m highlight"},
        RefusedRow{"Utf8CsvResumedAsGbk",
                   [](auto& t) {
                     return written(t, {"--format", "csv"});
                   },
                   {"--format", "csv", "--encoding", "gbk"},
                   "holds CSV answers in UTF-8; resume it with --encoding utf-8"},
        RefusedRow{"GbkCsvResumedAsUtf8",
                   [](auto& t) {
                     return written(t, {"--format", "csv", "--encoding", "gbk"});
                   },
                   {"--format", "csv"},
                   "holds CSV answers in GBK; resume it with --encoding gbk"},
        RefusedRow{"CsvWithoutItsIndex",
                   [](auto&) {
                     return std::string(
                         "question,status,method,word,count,tier\r\na,ok,highlight,a,1,whole\r\n");
                   },
                   {"--format", "csv"},
                   "without the index and rows columns"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a crash or a full disk leaves: the last answer cut short anywhere, asked again and written whole.
struct CutRow {
  const char* name;
  std::vector<std::string> format;
  std::function<std::size_t(const std::string&)> cut_at;  // bytes kept of the finished file
};

class CutTest : public AnswerStoreTest, public ::testing::WithParamInterface<CutRow> {};

TEST_P(CutTest, AskedAgain) {
  const CutRow& row = GetParam();
  const std::string path = file("answers");
  std::vector<std::string> args = row.format;
  args.insert(args.end(), {"--resume", "-o", path, "a", "b", "c"});
  ASSERT_EQ(run(args).status, 0);
  const std::string whole = content_of(path);
  write_file(path, whole.substr(0, row.cut_at(whole)));
  server.clear_requests();
  const ProgramOutcome outcome = run(args);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(asked_questions(), ElementsAre("%63"));
  EXPECT_EQ(content_of(path), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutTest,
    ::testing::Values(
        // The answer of c has two rows, "c" and "x": cut after the first, and inside the second.
        CutRow{"CsvAfterTheFirstRowOfAnAnswer",
               {"--format", "csv"},
               [](const std::string& s) { return s.rfind("3,c,ok,highlight,x"); }},
        CutRow{"CsvInsideARow", {"--format", "csv"}, [](const std::string& s) { return s.size() - 5; }},
        CutRow{"CsvBetweenCarriageReturnAndLineFeed",
               {"--format", "csv"},
               [](const std::string& s) { return s.size() - 1; }},
        CutRow{"JsonInsideALine", {"--json"}, [](const std::string& s) { return s.size() - 40; }},
        CutRow{"JsonAtItsFirstByte",
               {"--json"},
               [](const std::string& s) { return s.rfind('\n', s.size() - 2) + 2; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Repeated questions, a question named like the CSV header, a blank and an unreadable line: one record
// each, however often the batch is resumed, and nothing asked again once answered.
TEST_F(AnswerStoreTest, EachLineKeepsOneRecordAcrossResumes) {
  write_file(file("q.txt"), "q\nq\nquestion\n\n\xFF\nq\n");
  for (const std::vector<std::string>& format : {std::vector<std::string>{"--json"}, {"--format", "csv"}}) {
    SCOPED_TRACE(format.back());
    const std::string path = file(format.back() == "csv" ? "answers.csv" : "answers.jsonl");
    std::vector<std::string> args = format;
    args.insert(args.end(), {"--resume", "-o", path, "-i", file("q.txt")});
    server.clear_requests();
    EXPECT_EQ(run(args).status, 2);  // the unreadable line
    EXPECT_EQ(asked_questions().size(), 4u);
    const std::string first = content_of(path);
    for (int again = 0; again < 3; ++again) {
      server.clear_requests();
      const ProgramOutcome outcome = run(args);
      EXPECT_EQ(outcome.status, 2) << outcome.err;
      EXPECT_THAT(outcome.err, HasSubstr("4 answered before"));
      EXPECT_THAT(asked_questions(), ElementsAre());
      EXPECT_EQ(content_of(path), first);
    }
    // One record for each of the six lines, in their order: in CSV a record is its first row.
    std::vector<std::string> starts;
    for (const std::string& line : lines_of(first)) {
      if (format.back() == "csv" &&
          (line.find(",x,") != std::string::npos || line.find("index,") != std::string::npos))
        continue;
      starts.push_back(line.substr(0, line.find(format.back() == "csv" ? ",ok" : ",\"method\"")));
    }
    if (format.back() == "csv") {
      EXPECT_THAT(starts, ElementsAre("1,q", "2,q", "3,question", "4,,skipped,highlight,,,,1\r",
                                      "5,,unreadable,highlight,,,,1\r", "6,q"));
    } else {
      EXPECT_THAT(starts,
                  ElementsAre("{\"index\":1,\"question\":\"q\"", "{\"index\":2,\"question\":\"q\"",
                              "{\"index\":3,\"question\":\"question\"", "{\"index\":4,\"question\":\"\"",
                              "{\"index\":5,\"question\":null", "{\"index\":6,\"question\":\"q\""));
    }
  }
}

// While one process works on a file, a second one leaves it alone: with --resume or without.
TEST_F(AnswerStoreTest, SecondProcessOnTheFileSaysItIsInUse) {
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    if (asked(request) == "%62") return ScriptedResponse::hang();  // "b" keeps the first process busy
    return ScriptedResponse::ok("<em>" + asked(request) + "</em>");
  });
  const std::string path = file("answers.jsonl");
  const pid_t first = start_program({"--host", server.host_port(), "--delay", "0", "-m", "highlight",
                                     "--json", "--resume", "-o", path, "a", "b"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(server.wait_for_requests(2));
  const std::string held = content_of(path);
  for (const bool resume : {true, false}) {
    std::vector<std::string> args = {"--json", "-o", path, "c"};
    if (resume) args.push_back("--resume");
    const ProgramOutcome second = run(args);
    EXPECT_EQ(second.status, 2);
    EXPECT_THAT(second.err, HasSubstr("'" + path + "' is in use by another lexomir-cli"));
    EXPECT_TRUE(content_of(path) == held);
  }
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  // Once the first has gone, the lock goes with it.
  EXPECT_EQ(run({"--json", "--resume", "-o", path, "a"}).status, 0);
}

// -o through a link writes the file the link names, in place: the link stays, and so do the file's mode
// and its other names. Nothing beside the file is written through a link planted there.
TEST_F(AnswerStoreTest, LinksGivenAndLinksPlanted) {
  namespace fs = std::filesystem;
  const std::string target = file("target.jsonl");
  const std::string link = file("link.jsonl");
  const std::string other_name = file("other-name.jsonl");
  write_file(file("victim"), "precious\n");
  for (const char* planted : {"link.jsonl.partial", "link.jsonl.tmp", "target.jsonl.partial"}) {
    fs::create_symlink(file("victim"), file(planted));
  }
  ASSERT_EQ(run({"--json", "-o", target, "a"}).status, 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  fs::create_hard_link(target, other_name);
  fs::create_symlink(target, link);

  for (const bool resume : {true, false}) {
    SCOPED_TRACE(resume ? "--resume" : "a new file");
    std::vector<std::string> args = {"--json", "-o", link, "a", "b"};
    if (resume) args.push_back("--resume");
    const ProgramOutcome outcome = run(args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(lines_of(content_of(target)).size(), 2u);
    EXPECT_EQ(content_of(other_name), content_of(target));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(content_of(file("victim")), "precious\n");
  }
  // A folder holds only what was there and the answers: no file left over beside them.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("link.jsonl", "link.jsonl.partial", "link.jsonl.tmp", "other-name.jsonl",
                                 "target.jsonl", "target.jsonl.partial", "victim"));
}

// Words that a spreadsheet would run as formulas: an apostrophe in front in CSV, in every text column,
// the exact words in JSON Lines and plain output; and a resumed CSV still knows the question.
TEST_F(AnswerStoreTest, FormulaCells) {
  const std::string formulas =
      "<em>=HYPERLINK(\"http://x/\",\"\xB5\xE3\")</em><em>+1+2</em><em>-3+4</em><em>@SUM(A1)</em><em>a=b</"
      "em>";
  // By value: the server's threads may still answer after this body's locals are gone.
  server.set_handler([formulas](const RecordedRequest&) -> std::optional<ScriptedResponse> {
    return ScriptedResponse::ok(formulas);
  });
  const std::string path = file("answers.csv");
  const std::vector<std::string> args = {"--format", "csv", "--resume", "-o", path, "=1+1"};
  ASSERT_EQ(run(args).status, 0);
  const std::string read_csv =
      "python3 -c 'import csv,sys\n"
      "rows = list(csv.reader(open(sys.argv[1], encoding=\"utf-8-sig\", newline=\"\")))\n"
      "print(\"|\".join(r[1] + \" \" + r[4] for r in rows[1:]))' " +
      path + " > " + file("csv.txt");
  ASSERT_EQ(std::system(read_csv.c_str()), 0);
  EXPECT_EQ(content_of(file("csv.txt")),
            "'=1+1 '=HYPERLINK(\"http://x/\",\"\xE7\x82\xB9\")|'=1+1 '+1+2|'=1+1 '-3+4|'=1+1 '@SUM(A1)|'=1+1 "
            "a=b\n");

  server.clear_requests();
  EXPECT_EQ(run(args).status, 0);
  EXPECT_THAT(asked_questions(), ElementsAre());

  const ProgramOutcome json = run({"--json", "=1+1"});
  EXPECT_THAT(json.out, HasSubstr("\"question\":\"=1+1\""));
  EXPECT_THAT(json.out,
              HasSubstr("\"words\":[\"=HYPERLINK(\\\"http://x/\\\",\\\"\xE7\x82\xB9\\\")\",\"+1+2\""));
  const ProgramOutcome plain = run({"=1+1"});
  EXPECT_EQ(plain.out,
            "=HYPERLINK(\"http://x/"
            "\",\"\xE7\x82\xB9\")\xEF\xBC\x9B+1+2\xEF\xBC\x9B-3+4\xEF\xBC\x9B@SUM(A1)\xEF\xBC\x9B"
            "a=b\xEF\xBC\x9B\n");
}

}  // namespace
}  // namespace lexomir::testing
