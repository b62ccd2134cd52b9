// The file behind -o as the built program keeps it: locked for the run, refused and left byte for byte when
// --resume cannot read it whole, answers cut short asked again, one record per input line however often a
// batch is resumed, links given and links planted, cells a spreadsheet would run.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "batch/output_lock.h"
#include "platform/files/files.h"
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

const char* csv_header() { return "index,question,status,method,word,count,tier,rows\r\n"; }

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
        RefusedRow{
            "CsvWithLfLineEnds",
            [](auto& t) {
              std::string lf;
              for (const char c : written(t, {"--format", "csv"})) {
                if (c != '\r') lf += c;
              }
              return lf;
            },
            {"--format", "csv"},
            "whose lines end in LF alone, where lexomir-cli ends them in CR LF (another program saved it "
            "so): turn its line ends back into CR LF (unix2dos FILE) to resume it"},
        RefusedRow{
            "Utf8CsvWithoutItsMark",
            [](auto&) { return std::string(csv_header()) + "1,\xE5\x8C\x97,ok,highlight,x,1,whole,1\r\n"; },
            {"--format", "csv"},
            "holds CSV answers in UTF-8 without the byte-order mark"},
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
  Child first(cli_run({"--host", server.host_port(), "--delay", "0", "-m", "highlight", "--json", "--resume",
                       "-o", path, "a", "b"}));
  ASSERT_TRUE(first.started()) << first.start_error();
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
  first.signal(SIGKILL);
  first.finish();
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
                                 "target.jsonl", "target.jsonl.lock", "target.jsonl.partial", "victim"));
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
  const ProgramOutcome read_csv = run_python(
      "import csv,sys\n"
      "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
      "print('|'.join(r[1] + ' ' + r[4] for r in rows[1:]))",
      {path});
  ASSERT_EQ(read_csv.status, 0) << read_csv.err;
  EXPECT_EQ(read_csv.out,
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

// Each record as "index question", in file order; in CSV a record is its rows, one per word.
std::vector<std::string> placed(const std::string& content, bool csv) {
  std::vector<std::string> records;
  for (const std::string& line : lines_of(content)) {
    std::string record;
    if (csv) {
      if (line.find("index,") != std::string::npos) continue;
      const std::size_t first = line.find(',');
      record = line.substr(0, first) + " " + line.substr(first + 1, line.find(',', first + 1) - first - 1);
      if (!records.empty() && records.back() == record) continue;
    } else {
      const std::size_t number = line.find(':') + 1;
      const std::size_t question = line.find("\"question\":\"") + 12;
      record = line.substr(number, line.find(',') - number) + " " +
               line.substr(question, line.find('"', question) - question);
    }
    records.push_back(record);
  }
  return records;
}

// Lines put in, moved or taken out between runs: after the resume there is one answer per line, each
// record names its line's place now, and only the new lines are asked.
struct MovedRow {
  const char* name;
  const char* before;
  const char* after;
  std::size_t asked;
};

class MovedLinesTest : public AnswerStoreTest, public ::testing::WithParamInterface<MovedRow> {};

TEST_P(MovedLinesTest, EachRecordNamesItsLineNow) {
  const MovedRow& row = GetParam();
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "csv" : "jsonl");
    const std::string path = file(csv ? "answers.csv" : "answers.jsonl");
    const std::vector<std::string> args = {"--format", csv ? "csv" : "jsonl", "--resume", "-o", path,
                                           "-i",       file("q.txt")};
    write_file(file("q.txt"), row.before);
    ASSERT_EQ(run(args).status, 0);
    write_file(file("q.txt"), row.after);
    server.clear_requests();
    const ProgramOutcome outcome = run(args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(asked_questions().size(), row.asked);
    std::vector<std::string> expected;
    for (const std::string& line : lines_of(row.after))
      expected.push_back(std::to_string(expected.size() + 1) + " " + line);
    const std::string resumed = content_of(path);
    EXPECT_EQ(placed(resumed, csv), expected);
    // And once more: nothing to ask, nothing to change.
    server.clear_requests();
    EXPECT_EQ(run(args).status, 0);
    EXPECT_THAT(asked_questions(), ElementsAre());
    EXPECT_EQ(content_of(path), resumed);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, MovedLinesTest,
                         ::testing::Values(MovedRow{"LineAddedInFront", "a\nb\nc\nd\ne\nf\n",
                                                    "n\na\nb\nc\nd\ne\nf\n", 1},
                                           MovedRow{"Reordered", "a\nb\nc\n", "c\na\nb\n", 0},
                                           MovedRow{"LineTakenOut", "a\nb\nc\n", "a\nc\n", 0},
                                           MovedRow{"RepeatedQuestionMoved", "q\nb\nq\n", "b\nq\nn\nq\n", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A resume stopped half way keeps the answers of the lines it did not reach, numbered after those it wrote,
// so that the next resume still finds each one's line.
TEST_F(AnswerStoreTest, StoppedResumeKeepsTheLinesNotReached) {
  const std::string path = file("answers.jsonl");
  write_file(file("q.txt"), "q\nq\n");
  const std::vector<std::string> args = {"--host", server.host_port(), "--delay", "0",  "-m", "highlight",
                                         "--json", "--resume",         "-o",      path, "-i", file("q.txt")};
  ASSERT_EQ(run_program(args).status, 0);
  // A line in front and one between: the batch is stopped while it asks the one between.
  write_file(file("q.txt"), "b\nq\nn\nq\n");
  auto hang = std::make_shared<std::atomic<bool>>(true);
  server.set_handler([hang](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    if (asked(request) == "%6E" && *hang) return ScriptedResponse::hang();
    return ScriptedResponse::ok("<em>" + asked(request) + "</em><em>x</em>");
  });
  server.clear_requests();
  Child stopped(cli_run(args));
  ASSERT_TRUE(stopped.started()) << stopped.start_error();
  ASSERT_TRUE(server.wait_for_requests(2));
  stopped.signal(SIGINT);
  stopped.finish();
  ASSERT_FALSE(stopped.timed_out());
  EXPECT_EQ(placed(content_of(path), false), (std::vector<std::string>{"1 b", "2 q", "3 q"}));

  *hang = false;
  server.clear_requests();
  const ProgramOutcome resumed = run_program(args);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_THAT(asked_questions(), ElementsAre("%6E"));
  EXPECT_EQ(placed(content_of(path), false), (std::vector<std::string>{"1 b", "2 q", "3 n", "4 q"}));
}

// A question that begins with an apostrophe and one that a spreadsheet would run, which the escape once
// made alike: each keeps its own answer through a resume.
TEST_F(AnswerStoreTest, ApostropheEscapeIsReversible) {
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    return ScriptedResponse::ok("<em>" + asked(request) + "</em>");
  });
  const std::string path = file("answers.csv");
  write_file(file("q.txt"), "=SUM(A1)\n'=SUM(A1)\n'plain\n");
  const std::vector<std::string> args = {"--format", "csv", "--resume", "-o", path, "-i", file("q.txt")};
  ASSERT_EQ(run(args).status, 0);
  const std::string first = content_of(path);
  EXPECT_THAT(first, HasSubstr("\r\n1,'=SUM(A1),ok,"));
  EXPECT_THAT(first, HasSubstr("\r\n2,''=SUM(A1),ok,"));
  EXPECT_THAT(first, HasSubstr("\r\n3,''plain,ok,"));
  server.clear_requests();
  EXPECT_EQ(run(args).status, 0);
  EXPECT_THAT(asked_questions(), ElementsAre());
  EXPECT_EQ(content_of(path), first);
}

// The lock is on NAME.lock, which no rename replaces. A process that opened the file before a resume
// renamed a new one over it, and locks after, holds the lock of the file's name: a third one is refused.
TEST_F(AnswerStoreTest, LockHoldsAcrossTheFinalRename) {
  server.set_handler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
    ScriptedResponse response = ScriptedResponse::ok("<em>" + asked(request) + "</em>");
    if (asked(request) == "%62") response.delay = 1s;  // "b" keeps the first run busy for a moment
    return response;
  });
  const std::string path = file("answers.jsonl");
  ASSERT_EQ(run({"--json", "-o", path, "a"}).status, 0);
  Child first(cli_run({"--host", server.host_port(), "--delay", "0", "-m", "highlight", "--json", "--resume",
                       "-o", path, "a", "b"}));
  ASSERT_TRUE(first.started()) << first.start_error();
  ASSERT_TRUE(server.wait_for_requests(2));

  // The second one opens what it locks while the first still runs, and locks once the first has renamed
  // its new file into place and gone.
  std::atomic<bool> opened{false};
  std::atomic<bool> go_on{false};
  platform::set_lock_pause_for_tests([&](const std::string&) {
    if (opened.exchange(true)) return;
    while (!go_on) std::this_thread::sleep_for(5ms);
  });
  std::unique_ptr<OutputLock> second;
  std::thread taking([&] { second = std::make_unique<OutputLock>(path); });
  while (!opened) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(first.finish(), 0);
  go_on = true;
  taking.join();
  platform::set_lock_pause_for_tests({});
  ASSERT_TRUE(second->locked()) << second->error();

  const std::string held = content_of(path);
  const ProgramOutcome third = run({"--json", "--resume", "-o", path, "c"});
  EXPECT_EQ(third.status, 2);
  EXPECT_THAT(third.err, HasSubstr("is in use by another lexomir-cli"));
  EXPECT_EQ(content_of(path), held);
  second.reset();
  EXPECT_EQ(run({"--json", "--resume", "-o", path, "a", "b", "c"}).status, 0);
}

// What a crash leaves beside the file is ours by its name: temporaries go, a rewrite in place cut short is
// finished from its copy before the file is read, and nothing else beside the file is touched.
TEST_F(AnswerStoreTest, LeftoversOfACrashAreDealtWithAtTheNextRun) {
  namespace fs = std::filesystem;
  const std::string path = file("big.jsonl");
  ASSERT_EQ(run({"--json", "--resume", "-o", path, "a", "b"}).status, 0);
  const std::string whole = content_of(path);
  fs::create_hard_link(path, file("other-name.jsonl"));
  // Killed in the middle of the rewrite in place: half of the new content over the old.
  write_file(file(".big.jsonl.rewrite"), whole);
  write_file(path, whole.substr(0, whole.size() / 2) + "junk");
  write_file(file(".big.jsonl.0123456789abcdef"), std::string(1000, 'x'));
  write_file(file(".big.jsonl.not-ours"), "mine");
  write_file(file(".other.jsonl.0123456789abcdef"), "another file's");

  server.clear_requests();
  const ProgramOutcome outcome = run({"--json", "--resume", "-o", path, "a", "b"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(asked_questions(), ElementsAre());
  EXPECT_EQ(content_of(path), whole);
  EXPECT_EQ(content_of(file("other-name.jsonl")), whole);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre(".big.jsonl.not-ours", ".other.jsonl.0123456789abcdef", "big.jsonl",
                                 "big.jsonl.lock", "other-name.jsonl"));
}

// A FIFO with nobody reading it is refused at once, as a folder is, instead of waiting for a reader.
TEST_F(AnswerStoreTest, FifoIsRefusedWithoutWaiting) {
  const std::string pipe = file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const bool resume : {false, true}) {
    std::vector<std::string> args = {"--json", "-o", pipe, "a"};
    if (resume) args.push_back("--resume");
    const ProgramOutcome outcome = run(args);
    EXPECT_NE(outcome.status, 0);
    EXPECT_THAT(outcome.err, HasSubstr("'" + pipe + "' is a pipe, not a file; give -o a file"));
  }
  EXPECT_THAT(asked_questions(), ElementsAre());
}

}  // namespace
}  // namespace lexomir::testing
