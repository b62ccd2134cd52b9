/*
 * Reads a file of answers back for --resume. read_answer_file picks the CSV or JSON Lines reader
 * by the format asked for. Each reader checks every record with check_record and keeps its exact
 * bytes, and it moves complete_bytes past each whole record it accepts. When content does not
 * begin as the chosen format should, foreign describes what it seems to hold and which options
 * would read it. assign_keys runs only on a wholly accepted file, since a record's key depends on
 * the places of all records that share its identity.
 */
#include "batch/answer_reader.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "batch/answer_writer.h"
#include "batch/csv_writer.h"
#include "text/file_encoding.h"

namespace lexomir {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kJsonStart = "{\"index\":";
// The header lexomir-cli wrote before its rows named their place in the input.
constexpr std::string_view kHeaderWithoutIndex = "question,status,method,word,count,tier";
// Appended to refusals whose file must stay untouched.
constexpr char kLeaveIt[] =
    "; it was left as it is: give another -o FILE, or leave out --resume to replace it";

bool starts_with(std::string_view text, std::string_view start) {
  // substr clamps to the text's length, so a text shorter than start simply compares unequal.
  return text.substr(0, start.size()) == start;
}

// "1", "25": no sign, no leading zero, as the writers write a count.
std::optional<std::size_t> whole_number(const std::string& text) {
  // A leading '0' turns away both "0" and "07", so any value returned is at least 1.
  if (text.empty() || text.size() > 12 || text[0] == '0') return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

bool is_status_word(const std::string& status) {
  // One to 32 lowercase letters or underscores, as in "no_results".
  if (status.empty() || status.size() > 32) return false;
  for (const char c : status) {
    if ((c < 'a' || c > 'z') && c != '_') return false;
  }
  return true;
}

std::string damaged(std::size_t line, const std::string& what) {
  return "is damaged at line " + std::to_string(line) + " (" + what + ")" + kLeaveIt;
}

// What both readers ask of the record on line, whatever its format; the sentence that says what is wrong,
// or nothing.
std::optional<std::string> check_record(std::size_t line, std::size_t index, const std::string& status,
                                        const std::string& method, const BatchOptions& options) {
  // An index of 0 is how a missing or malformed index cell arrives here, through value_or(0).
  if (index == 0) return damaged(line, "a record without its place in the input");
  if (!is_status_word(status)) return damaged(line, "a record without a status");
  if (method != "highlight" && method != "keywords") return damaged(line, "a record without a method");
  // A method other than the one asked for is not damage. The sentence names the -m that resumes
  // the file, e.g. "holds highlight answers; resume it with -m highlight".
  if (method != method_name(options.method)) {
    return "holds " + method + " answers; resume it with -m " + method;
  }
  return std::nullopt;
}

// What a file that is not of the format asked for looks like, and the option that reads it.
std::string foreign(std::string_view content, const BatchOptions& options) {
  const bool bom = starts_with(content, kUtf8Bom);
  const std::string_view text = bom ? content.substr(kUtf8Bom.size()) : content;
  std::string_view header = CsvWriter::kHeader;
  std::string_view cut_header = CsvWriter::kCutHeader;
  // With the CR LF dropped, a header matches whatever line ends follow it. The next check can then
  // tell a bare LF apart.
  header.remove_suffix(2);  // their line ends
  cut_header.remove_suffix(2);
  const bool cut = starts_with(text, cut_header);
  if (cut || starts_with(text, header)) {
    if (starts_with(text.substr((cut ? cut_header : header).size()), "\n")) {
      return std::string(
                 "holds CSV answers whose lines end in LF alone, where lexomir-cli ends them in CR LF "
                 "(another "
                 "program saved it so): turn its line ends back into CR LF (unix2dos FILE) to resume it") +
             kLeaveIt;
    }
    // Without the mark, UTF-8 that is more than ASCII is still UTF-8: GBK text is hardly ever valid UTF-8.
    if (!bom && is_valid_utf8(text) &&
        std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
      return std::string(
                 "holds CSV answers in UTF-8 without the byte-order mark lexomir-cli begins them with "
                 "(another "
                 "program saved it so): save it again as \"CSV UTF-8\" (Excel does) to resume it") +
             kLeaveIt;
    }
    // The encoding is judged by the mark alone. advice gathers each option that differs from those
    // given: a GBK answers CSV read with --format jsonl and --encoding utf-8 gives "holds CSV
    // answers in GBK; resume it with --format csv --encoding gbk".
    const std::string encoding = bom ? "utf-8" : "gbk";
    std::string advice;
    if (options.format != OutputFormat::kCsv) advice += " --format csv";
    if (encoding != (options.encoding == TerminalEncoding::kGbk ? "gbk" : "utf-8")) {
      advice += " --encoding " + encoding;
    }
    if (cut && !options.cut) advice += " --cut";
    std::string said =
        std::string(cut ? "holds CSV cuts (a row per fragment) in " : "holds CSV answers in ") +
        (bom ? "UTF-8" : "GBK");
    if (!advice.empty()) said += "; resume it with" + advice;
    // When --cut is the only option out of place, the sentence is "; resume it without --cut".
    if (!cut && options.cut) said += advice.empty() ? "; resume it without --cut" : " and without --cut";
    return said;
  }
  if (starts_with(text, kHeaderWithoutIndex)) {
    return std::string("holds CSV answers without the index and rows columns that --resume needs") + kLeaveIt;
  }
  if (starts_with(text, "{")) {
    if (options.format == OutputFormat::kJsonLines) return damaged(1, "not an answer of lexomir-cli");
    return "holds JSON Lines answers; resume it with --format jsonl";
  }
  return std::string("is not a file of lexomir-cli answers") + kLeaveIt;
}

// The reader's results: the records read so far, and the first problem found. A reader stops at
// its first problem.
struct Reading {
  StoredFile file;
  std::string problem;
};

void read_json_lines(std::string_view content, const BatchOptions& options, Reading& reading) {
  std::size_t start = 0;
  for (std::size_t line = 1; start < content.size(); ++line) {
    const std::size_t end = content.find('\n', start);
    const std::string_view text =
        content.substr(start, end == std::string_view::npos ? end : end + 1 - start);
    if (end == std::string_view::npos) {
      // The last append, cut short: it began the way every record does.
      if (!starts_with(text, kJsonStart) && !starts_with(kJsonStart, text)) {
        reading.problem = damaged(line, "not an answer of lexomir-cli");
      }
      return;
    }
    // With exceptions off, bad JSON yields a discarded value, which is_object rejects.
    const auto object = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!starts_with(text, kJsonStart) || !object.is_object()) {
      reading.problem = damaged(line, "not an answer of lexomir-cli");
      return;
    }
    // operator[] of a const object is no lookup: a missing key must not be read through it.
    const auto member = [&](const char* name) {
      const auto it = object.find(name);
      return it == object.end() ? nlohmann::json() : *it;
    };
    const auto index = member("index");
    const auto question = member("question");
    const auto status = member("status");
    const auto method = member("method");
    // is_number_unsigned turns away negative and fractional indexes. A null question is how an
    // unreadable line's record is written.
    if (!index.is_number_unsigned() || !(question.is_string() || question.is_null()) || !status.is_string() ||
        !method.is_string()) {
      reading.problem = damaged(line, "a record without its index, question, status or method");
      return;
    }
    StoredAnswer answer;
    answer.index = index.get<std::size_t>();
    answer.status = status.get<std::string>();
    if (auto wrong = check_record(line, answer.index, answer.status, method.get<std::string>(), options)) {
      reading.problem = *wrong;
      return;
    }
    // Every unreadable record shares one identity, since its question has no text to tell it
    // apart.
    answer.identity = question.is_null() ? std::string(kUnreadableIdentity) : question.get<std::string>();
    answer.text = std::string(text);
    reading.file.answers.push_back(std::move(answer));
    start = end + 1;
    // complete_bytes moves only past a line that passed every check.
    reading.file.complete_bytes = start;
  }
}

void read_csv(std::string_view content, const BatchOptions& options, Reading& reading) {
  // The head is built for the encoding and cut asked for. A file written with other options
  // therefore fails the prefix test and is described by foreign.
  const std::string head = CsvWriter(options.encoding, options.cut).head();
  // An empty file also returns here, so it reads as holding no records, with complete_bytes 0.
  if (content.size() < head.size() && starts_with(head, content)) return;  // the head itself cut short
  if (!starts_with(content, head)) {
    reading.problem = foreign(content, options);
    return;
  }
  const CsvRows parsed = parse_csv(std::string(content));
  if (!parsed.error.empty()) {
    reading.problem = damaged(parsed.error_line, parsed.error);
    return;
  }
  if (parsed.tail_spans_lines) {
    // A cut that spans lines cannot be told from a stray quote that swallowed the rows after it.
    reading.problem = damaged(parsed.rows.empty() ? 1 : parsed.rows.back().line + 1, "a quote never closed");
    return;
  }
  reading.file.complete_bytes = head.size();
  // The rows of one answer: consecutive, alike in all but word, count and tier, as many as each says.
  std::size_t group_rows = 0;
  std::size_t group_begin = 0;
  // Row 0 is the head, already matched.
  for (std::size_t i = 1; i < parsed.rows.size(); ++i) {
    const CsvRow& row = parsed.rows[i];
    const auto& fields = row.fields;
    if (fields.size() != CsvWriter::kColumns) {
      reading.problem = damaged(row.line, std::to_string(fields.size()) + " cells where an answer has 8");
      return;
    }
    const auto index = whole_number(fields[0]);
    const auto rows = whole_number(fields[7]);
    if (auto wrong = check_record(row.line, index.value_or(0), fields[2], fields[3], options)) {
      reading.problem = *wrong;
      return;
    }
    // The rows cell says how many consecutive rows make up one answer. With "3", the group closes
    // on its third row.
    if (!rows) {
      reading.problem = damaged(row.line, "a row without its answer's number of rows");
      return;
    }
    // Each later row of a group must repeat the first row's index, question, status and row count.
    // A group still open when the rows run out lies past complete_bytes and is trimmed.
    if (group_rows > 0) {
      const auto& first = parsed.rows[i - group_rows].fields;
      if (fields[0] != first[0] || fields[1] != first[1] || fields[2] != first[2] || fields[7] != first[7]) {
        reading.problem = damaged(row.line, "an answer's rows end before their number");
        return;
      }
    } else {
      group_begin = row.begin;
    }
    if (++group_rows < *rows) continue;
    group_rows = 0;
    StoredAnswer answer;
    answer.index = *index;
    answer.status = fields[2];
    answer.identity = answer.status == "unreadable" ? std::string(kUnreadableIdentity)
                                                    : CsvWriter::unescape_cell(fields[1]);
    // The answer's bytes run from its first row's start to its last row's end, line ends included.
    answer.text = std::string(content.substr(group_begin, row.end - group_begin));
    reading.file.answers.push_back(std::move(answer));
    reading.file.complete_bytes = row.end;
  }
}

// Each record's key: the lines of one question in the order of their places; two records of one place are
// the same line asked twice (the later one a retry).
void assign_keys(std::vector<StoredAnswer>& answers) {
  // Each identity's places, kept sorted by set.
  std::map<std::string, std::set<std::size_t>> places;
  for (const StoredAnswer& answer : answers) places[answer.identity].insert(answer.index);
  for (StoredAnswer& answer : answers) {
    const auto& indexes = places[answer.identity];
    // The occurrence is the 1-based rank of the record's index among its identity's places. For
    // records of "A" at indexes 3, 7 and 7, the set is {3, 7}, so both records at 7 get key "A\t2"
    // and the later one is the retry.
    answer.key =
        answer_key(answer.identity,
                   static_cast<std::size_t>(std::distance(indexes.begin(), indexes.find(answer.index))) + 1);
  }
}

}  // namespace

std::string answer_key(std::string_view identity, std::size_t occurrence) {
  return std::string(identity) + '\t' + std::to_string(occurrence);
}

bool is_final_status(const std::string& status, bool retry_blocked) {
  // Only these statuses count as answered. A blocked answer is asked again when retry_blocked is
  // set.
  return status == "ok" || status == "no_results" || (status == "blocked" && !retry_blocked);
}

std::optional<StoredFile> read_answer_file(std::string_view content, const BatchOptions& options,
                                           std::string& problem) {
  Reading reading;
  // An empty file in the non-CSV branch goes to the JSON Lines reader, which finds no records.
  if (options.format == OutputFormat::kCsv) {
    read_csv(content, options, reading);
  } else if (!content.empty() && content[0] != '{') {
    reading.problem = foreign(content, options);
  } else {
    read_json_lines(content, options, reading);
  }
  problem = reading.problem;
  if (!problem.empty()) return std::nullopt;
  assign_keys(reading.file.answers);
  return std::move(reading.file);
}

}  // namespace lexomir
