/*
 * Counts the cuts in a batch's answer file and prints them as a keyword table and a word-frequency
 * table. The file is read as JSON Lines when its first non-blank byte is '{', and as CSV
 * otherwise. Both readers pass every answer to count, which adds answered titles to the CutSummary
 * and tallies each other answer by its status in a FileTally. run_summary then builds both tables,
 * prints them in the chosen format to out, and reports what was left out on err unless --quiet is
 * given.
 */
#include "cli/summary.h"

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "batch/answer_reader.h"
#include "batch/csv_writer.h"
#include "batch/cut_summary.h"
#include "batch/cut_summary_table.h"
#include "batch/jsonl_reader.h"
#include "batch/runner.h"
#include "batch/terminal_text.h"
#include "cli/cli.h"
#include "cli/keyword_file.h"
#include "platform/files/files.h"
#include "segmentation/run_report.h"
#include "text/codepage.h"

namespace lexomir {

namespace {

constexpr char kProgram[] = "lexomir-cli: ";
// A batch of a million titles writes about a gigabyte of JSON Lines.
constexpr std::size_t kLargestAnswerFile = std::size_t{2} * 1024 * 1024 * 1024;

// What the file held besides the answers it counted, for one line on standard error.
struct FileTally {
  // std::map keeps the statuses in name order, so the message on err lists them in that order.
  std::map<std::string, int> not_counted;  // by status
  bool words_only = false;                 // a CSV without --cut: the result words, not every fragment
};

// Only an asked answer with an answered verdict is added to the summary; skipped, unreadable and
// unanswered ones are counted as unanswered and tallied under their status. For highlight answers,
// the fragments come from picture_fragments of the report's fragment list.
void count(CutSummary& summary, FileTally& tally, const Answer& answer) {
  const std::string status = answer.kind == AnswerKind::kSkipped ? "skipped"
                             : answer.kind == AnswerKind::kUnreadable
                                 ? "unreadable"
                                 : std::string(verdict_name(answer.report.verdict));
  if (answer.kind != AnswerKind::kAsked || !verdict_answered(answer.report.verdict)) {
    summary.add_unanswered();
    ++tally.not_counted[status];
    return;
  }
  TitleCut title{answer.index, answer.question, answer.method, {}, answer.words};
  if (answer.method == BatchMethod::kHighlight)
    title.fragments = picture_fragments(answer.question, answer.report.fragment_list).fragments;
  summary.add(title);
}

// Splits the content at '\n', numbering lines from 1 and skipping lines that hold only spaces,
// tabs or CRs.
bool read_json_lines(const std::string& content, CutSummary& summary, FileTally& tally,
                     std::string& problem) {
  std::size_t start = 0;
  for (std::size_t line = 1; start < content.size(); ++line) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string_view text(content.data() + start, end - start);
    // When end is content.size(), start goes past the end and the loop stops.
    start = end + 1;
    if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::optional<Answer> answer = answer_from_record(text);
    if (!answer) {
      // The last record of a run that was killed may be cut short; it was not answered.
      if (end == content.size()) {
        summary.add_unanswered();
        ++tally.not_counted["cut short"];
        return true;
      }
      problem = "line " + std::to_string(line) + " is not an answer of lexomir-cli";
      return false;
    }
    count(summary, tally, *answer);
  }
  return true;
}

// The rows of one answer are together and name its index: they become one answer again, its fragments
// (a file written with --cut) or its words with their counts.
bool read_csv(std::string content, TerminalEncoding encoding, CutSummary& summary, FileTally& tally,
              std::string& problem) {
  // Drops a UTF-8 byte order mark so that the header's first cell reads "index".
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  const CsvRows parsed = parse_csv(content);
  if (!parsed.error.empty()) {
    problem = "line " + std::to_string(parsed.error_line) + ": " + parsed.error;
    return false;
  }
  // The header must have CsvWriter::kColumns cells and start with "index"; an empty file fails
  // here.
  if (parsed.rows.empty() || parsed.rows[0].fields.size() != CsvWriter::kColumns ||
      parsed.rows[0].fields[0] != "index") {
    problem = "it has no header row of lexomir-cli's CSV";
    return false;
  }
  // A fifth header cell of "fragment" marks a file written with --cut; any other header holds
  // result words only.
  const bool cut = parsed.rows[0].fields[4] == "fragment";
  tally.words_only = !cut;
  std::optional<Answer> answer;
  // Counts the answer being built, if there is one, and clears it. It runs whenever the index
  // changes and once after the last row.
  auto finish = [&] {
    if (answer) count(summary, tally, *answer);
    answer.reset();
  };
  auto gbk = [&](const std::string& cell) -> std::optional<Text> {
    return question_to_gbk(CsvWriter::unescape_cell(cell), encoding);
  };
  for (std::size_t i = 1; i < parsed.rows.size(); ++i) {
    const std::vector<std::string>& f = parsed.rows[i].fields;
    if (f.size() != CsvWriter::kColumns) {
      problem = "line " + std::to_string(parsed.rows[i].line) + " does not have 8 cells";
      return false;
    }
    // strtoull gives 0 for a cell that is not a number.
    const std::size_t index = std::strtoull(f[0].c_str(), nullptr, 10);
    // Rows merge only while they are adjacent: if index 5 appears again after index 6, it starts a
    // second answer.
    if (!answer || answer->index != index) {
      finish();
      answer.emplace();
      answer->index = index;
      const std::optional<Text> question = gbk(f[1]);
      // A question that cannot be converted to GBK in the chosen encoding makes the answer
      // unreadable.
      if (f[2] == "skipped" || f[2] == "unreadable" || !question) {
        answer->kind = f[2] == "skipped" ? AnswerKind::kSkipped : AnswerKind::kUnreadable;
      } else {
        answer->question = *question;
        answer->method = f[3] == "highlight" ? BatchMethod::kHighlight : BatchMethod::kKeywords;
        bool known = false;
        // The status cell is compared with each verdict's name, and an unmatched name fails the
        // whole file.
        for (const Verdict verdict : {Verdict::kOk, Verdict::kNoResults, Verdict::kBlocked,
                                      Verdict::kHttpError, Verdict::kUnreachable, Verdict::kNotSent,
                                      Verdict::kProxyFailed, Verdict::kCutOff, Verdict::kPartial}) {
          if (verdict_name(verdict) == f[2]) {
            answer->report.verdict = verdict;
            known = true;
          }
        }
        if (!known) {
          problem = "line " + std::to_string(parsed.rows[i].line) + " has the unknown status '" + f[2] + "'";
          return false;
        }
      }
    }
    const std::optional<Text> word = gbk(f[4]);
    // Rows with an empty or unconvertible word, and rows of skipped or unreadable answers, add
    // nothing.
    if (!word || word->empty() || answer->kind != AnswerKind::kAsked) continue;
    answer->words.push_back(*word);
    // Each fragment as often as it was highlighted, so that the picture drawn again has the same counts.
    const int times = std::max(1, std::atoi(f[5].c_str()));
    if (answer->method == BatchMethod::kHighlight)
      for (int t = 0; t < times; ++t) answer->report.fragment_list.push_back(*word);
  }
  finish();
  return true;
}

// The tables are built in UTF-8 and converted only for a GBK terminal.
std::string shown(const std::string& utf8, TerminalEncoding encoding) {
  return encoding == TerminalEncoding::kGbk ? utf8_to_gbk(utf8) : utf8;
}

void print_plain(const SummaryTable& table, const std::string& heading, TerminalEncoding encoding,
                 std::ostream& out) {
  out << escape_controls(shown("# " + heading, encoding), encoding) << '\n';
  std::string header;
  // Without the list of titles, which runs over many lines: plain output is one row a line, tab-separated.
  const std::size_t columns = table.columns.size() - 1;
  for (std::size_t c = 0; c < columns; ++c) header += (c ? "\t" : "") + std::string(table.columns[c].caption);
  out << shown(header, encoding) << '\n';
  for (const std::vector<SummaryValue>& row : table.rows) {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c) {
      std::string cell = row[c].text;
      for (char& ch : cell)
        if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
      line += (c ? "\t" : "") + cell;
    }
    out << escape_controls(shown(line, encoding), encoding) << '\n';
  }
}

void print_csv(const SummaryTable& table, TerminalEncoding encoding, std::ostream& out) {
  std::string header;
  for (std::size_t c = 0; c < table.columns.size(); ++c)
    header += (c ? "," : "") + std::string(table.columns[c].caption);
  // Rows end in CRLF.
  out << shown(header, encoding) << "\r\n";
  for (const std::vector<SummaryValue>& row : table.rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string& text = row[c].text;
      // Numeric cells are written as they are; text cells go through escape_cell before csv_field
      // quotes them.
      line += (c ? "," : "") + csv_field(row[c].number ? text : CsvWriter::escape_cell(text));
    }
    out << shown(line, encoding) << "\r\n";
  }
}

void print_json_lines(const SummaryTable& table, const char* kind, std::ostream& out) {
  for (const std::vector<SummaryValue>& row : table.rows) {
    nlohmann::ordered_json object;
    object["table"] = kind;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const SummaryColumn& column = table.columns[c];
      if (row[c].number) {
        object[column.key] = *row[c].number;
      } else if (std::string(column.key) == "in_titles") {
        nlohmann::ordered_json titles = nlohmann::ordered_json::array();
        std::size_t start = 0;
        const std::string& text = row[c].text;
        while (start < text.size()) {
          const std::size_t end = std::min(text.find('\n', start), text.size());
          titles.push_back(text.substr(start, end - start));
          start = end + 1;
        }
        object[column.key] = std::move(titles);
      } else {
        object[column.key] = row[c].text;
      }
    }
    // error_handler_t::replace puts a replacement character in place of bytes that are not valid
    // UTF-8, where dump would otherwise throw.
    out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
}

// For example, {"cut short": 1, "skipped": 2} gives "3 not counted (1 cut short, 2 skipped)". A
// tally with nothing in it gives an empty string.
std::string not_counted_text(const FileTally& tally) {
  int total = 0;
  std::string kinds;
  for (const auto& [status, n] : tally.not_counted) {
    total += n;
    kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + status;
  }
  return total == 0 ? std::string() : std::to_string(total) + " not counted (" + kinds + ")";
}

}  // namespace

// Problems with the keyword file, the answer file or its contents return kExitUsage; only a failed
// write to out returns kExitFailed.
int run_summary(const CliOptions& options, std::ostream& out, std::ostream& err) {
  const std::string name = "'" + escape_controls(options.summary, options.encoding) + "'";
  TextArray keywords;
  std::string error;
  if (!options.keywords_file.empty()) {
    std::optional<TextArray> read = read_keyword_file(options.keywords_file, options.encoding, error);
    if (!read) {
      err << kProgram << error << '\n';
      return kExitUsage;
    }
    keywords = std::move(*read);
  }
  std::optional<std::string> content =
      platform::read_regular_file(options.summary, kLargestAnswerFile, true, error);
  if (!content) {
    // An empty error from read_regular_file is reported as a missing file.
    err << kProgram << "cannot read " << name << (error.empty() ? ": no such file" : ": " + error) << '\n';
    return kExitUsage;
  }
  CutSummary summary(keywords);
  FileTally tally;
  std::string problem;
  // A file that is empty or all whitespace is not JSON, so it goes to read_csv and fails the
  // header check there.
  const bool json = content->find_first_not_of(" \t\r\n") != std::string::npos &&
                    (*content)[content->find_first_not_of(" \t\r\n")] == '{';
  const bool read = json ? read_json_lines(*content, summary, tally, problem)
                         : read_csv(std::move(*content), options.encoding, summary, tally, problem);
  if (!read) {
    err << kProgram << name << " is no answer file of lexomir-cli (JSON Lines or CSV): " << problem << '\n';
    return kExitUsage;
  }

  // --top sets the number of words. Without it, plain output shows kChartWords, and CSV and JSON
  // Lines show every word.
  const std::size_t most = options.top                              ? *options.top
                           : options.format == OutputFormat::kPlain ? kChartWords
                                                                    : std::numeric_limits<std::size_t>::max();
  const SummaryTable keyword_rows = keyword_table(summary);
  const SummaryTable word_rows = word_table(summary, most);
  switch (options.format) {
    case OutputFormat::kPlain:
      if (!keywords.empty()) {
        print_plain(keyword_rows, "目标关键词", options.encoding, out);
        out << '\n';
      }
      print_plain(word_rows,
                  "词频（前 " + std::to_string(word_rows.rows.size()) + " 个，共 " +
                      std::to_string(summary.distinct_words()) + " 个词）",
                  options.encoding, out);
      break;
    case OutputFormat::kCsv:
      // The byte order mark is written only for UTF-8.
      if (options.encoding == TerminalEncoding::kUtf8) out << "\xEF\xBB\xBF";
      if (!keywords.empty()) {
        print_csv(keyword_rows, options.encoding, out);
        out << "\r\n";
      }
      print_csv(word_rows, options.encoding, out);
      break;
    case OutputFormat::kJsonLines:
      // In JSON Lines both tables are printed, even without a keyword file, and each object's
      // "table" field tells them apart.
      print_json_lines(keyword_rows, "keywords", out);
      print_json_lines(word_rows, "words", out);
      break;
  }
  // Flushing before checking the stream catches write errors that buffering would otherwise hide.
  out << std::flush;
  if (!out) {
    err << kProgram << "cannot write to standard output\n";
    return kExitFailed;
  }
  if (!options.quiet) {
    err << kProgram << summary.answered() << " answered titles counted";
    if (const std::string left_out = not_counted_text(tally); !left_out.empty()) err << "; " << left_out;
    err << '\n';
    // A CSV without --cut holds result words, which hide pieces inside longer words, so its counts
    // differ from a real cut.
    if (tally.words_only)
      err << kProgram
          << "this CSV holds the result words only, which hide a piece once a longer word holds it: "
             "for the cut, write the batch with --cut or --format jsonl\n";
    for (const KeywordTally& keyword : summary.keywords()) {
      // Only keywords that the summary marks as weak get this warning.
      if (!keyword.weak) continue;
      err << kProgram << "the keyword '"
          << escape_controls(shown(gbk_to_utf8(keyword.keyword), options.encoding), options.encoding)
          << "' is one character: it lies inside most fragments that hold it\n";
    }
  }
  return kExitOk;
}

}  // namespace lexomir
