/*
 * Writes answers as CSV rows and reads such rows back strictly. record() builds one row per word,
 * or per fragment with cut, each carrying the index, the question, the status, the method, a
 * count, a tier and the answer's row count. cell() puts GBK text into the file's encoding, makes
 * control characters visible and guards formulas with an apostrophe, and csv_field() then quotes
 * the result. parse_csv() splits content into complete rows with their byte spans, which
 * renumbered() uses to rewrite only the index at the start of each row.
 */
#include "batch/csv_writer.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "batch/encoding.h"
#include "batch/fragments.h"
#include "batch/terminal_text.h"

namespace lexomir {

namespace {
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
}

std::string csv_field(const std::string& text) {
  // Text with none of these bytes is returned unchanged; e.g. a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool looks_like_formula(const std::string& text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
}

CsvRows parse_csv(const std::string& content) {
  CsvRows parsed;
  CsvRow row;
  std::string field;
  std::size_t line = 1;
  bool field_started = false;  // a quoted cell has closed: only a comma or a line end may follow
  auto fail = [&](CsvFault fault, const char* what) {
    parsed.fault = fault;
    parsed.error = what;
    parsed.error_line = line;
    return parsed;
  };
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '"') {
      // A quote may only be a cell's first byte; after a closed quoted cell or any bare text it is
      // a fault.
      if (field_started || !field.empty()) return fail(CsvFault::kQuoteInCell, "a quote inside a cell");
      // A quoted cell, to its closing quote; doubled quotes stand for one.
      for (++i;; ++i) {
        // Content ends inside a quoted cell: that row stays out of rows, and tail_spans_lines says
        // whether its bytes, from row.begin, already cross a line break.
        if (i >= content.size()) {
          parsed.tail_spans_lines = content.find('\n', row.begin) != std::string::npos;
          return parsed;
        }
        // Line breaks inside quotes still count, so error_line and the later rows' line numbers
        // match the file.
        if (content[i] == '\n') ++line;
        if (content[i] != '"') {
          field += content[i];
        } else if (i + 1 < content.size() && content[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      field_started = true;
    } else if (c == ',') {
      row.fields.push_back(std::move(field));
      field.clear();
      field_started = false;
    } else if (c == '\n' || (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')) {
      if (c == '\r') ++i;
      row.fields.push_back(std::move(field));
      field.clear();
      field_started = false;
      row.end = i + 1;
      row.line = line;
      parsed.rows.push_back(std::move(row));
      row = CsvRow{};
      row.begin = i + 1;
      parsed.complete_bytes = i + 1;
      ++line;
    } else if (c == '\r' && i + 1 < content.size()) {
      return fail(CsvFault::kCarriageReturnInCell, "a carriage return inside a cell");
    } else if (field_started) {
      return fail(CsvFault::kTextAfterQuotedCell, "text after a quoted cell");
    } else {
      field += c;
    }
  }
  // A last row with no line break stays out of rows; its bytes lie past complete_bytes.
  return parsed;
}

std::string CsvWriter::head() const {
  // In UTF-8 the header row follows the byte-order mark; a GBK file starts with the header.
  return (encoding_ == TerminalEncoding::kUtf8 ? std::string(kUtf8Bom) : std::string()) +
         (cut_ ? kCutHeader : kHeader);
}

std::string CsvWriter::cell(const Text& gbk) const {
  // A GBK file keeps the bytes as they are; a UTF-8 file gets them converted before controls are
  // escaped and the apostrophe added.
  return escape_cell(visible_controls(encoding_ == TerminalEncoding::kGbk ? gbk : gbk_to_utf8(gbk)));
}

std::string CsvWriter::escape_cell(std::string text) {
  // An apostrophe of the text's own gets one in front too, or it would be taken for the escape.
  return looks_like_formula(text) || (!text.empty() && text[0] == '\'') ? "'" + text : text;
}

std::string CsvWriter::unescape_cell(const std::string& cell) {
  return !cell.empty() && cell[0] == '\'' ? cell.substr(1) : cell;
}

std::string CsvWriter::visible_controls(const std::string& text) const {
  // A CSV file is opened in spreadsheets and printed by cat alike: what a page sends must not reach either
  // as a terminal's escape sequence, while the line breaks and tabs of a cell stay what they are.
  return escape_controls(text, encoding_, KeptLayout::kTabAndLineBreaks);
}

std::string CsvWriter::identity(const Answer& answer) const {
  // The cell text before quoting, without its apostrophe: a question field parsed from a row and
  // passed through unescape_cell equals it.
  return answer.kind == AnswerKind::kUnreadable ? std::string(kUnreadableIdentity)
                                                : unescape_cell(cell(answer.question));
}

std::string CsvWriter::renumbered(std::string_view record, std::size_t index) const {
  // Each row of the answer begins with its index, a bare number.
  const CsvRows rows = parse_csv(std::string(record));
  // Content that does not parse strictly, or that holds no complete row, is returned unchanged.
  if (!rows.error.empty() || rows.rows.empty()) return std::string(record);
  std::string out;
  for (const CsvRow& row : rows.rows) {
    const std::string_view bytes = record.substr(row.begin, row.end - row.begin);
    // The first comma ends the index cell; one row without a comma leaves the whole record
    // unchanged.
    const std::size_t comma = bytes.find(',');
    if (comma == std::string_view::npos) return std::string(record);
    // E.g. "3,ab,...\r\n" renumbered to 7 becomes "7,ab,...\r\n".
    out += std::to_string(index);
    out += bytes.substr(comma);
  }
  // Bytes after the last complete row are kept as they are.
  out += record.substr(rows.complete_bytes);
  return out;
}

std::string CsvWriter::record(const Answer& answer) const {
  const std::string method(method_name(answer.method));
  const std::string index = std::to_string(answer.index);
  const std::string question = csv_field(cell(answer.question));
  // Only asked highlight answers under cut get fragment rows; every other answer's rows follow
  // answer.words.
  const bool fragments =
      cut_ && answer.method == BatchMethod::kHighlight && answer.kind == AnswerKind::kAsked;
  const FragmentPicture picture =
      fragments ? picture_fragments(answer.question, answer.report.fragment_list) : FragmentPicture{};
  const std::size_t rows_in_answer = fragments ? picture.fragments.size() : answer.words.size();
  // At least 1, since an answer with nothing to list still gets a row; e.g. three words write 3 on
  // each of their three rows.
  const std::string row_count = std::to_string(std::max<std::size_t>(1, rows_in_answer));
  auto row = [&](const std::string& status, const Text& word, const std::string& count, const char* tier) {
    return index + "," + question + "," + status + "," + method + "," + csv_field(cell(word)) + "," + count +
           "," + tier + "," + row_count + "\r\n";
  };
  if (answer.kind != AnswerKind::kAsked) {
    // Any kind other than asked or skipped is written as unreadable, in a single row with empty
    // word, count and tier.
    return row(answer.kind == AnswerKind::kSkipped ? "skipped" : "unreadable", {}, "", "");
  }
  const std::string status(verdict_name(answer.report.verdict));
  // An asked answer with no words gets one row anyway, so that its verdict shows.
  if (rows_in_answer == 0) return row(status, {}, "", "");
  if (fragments) {
    std::string rows;
    for (const Fragment& fragment : picture.fragments) {
      rows += row(status, fragment.text, std::to_string(fragment.count), tier_name(fragment.tier));
    }
    return rows;
  }

  // How often each word was met: times highlighted, or question pages that named it.
  std::map<Text, std::pair<int, const char*>> seen;
  // Highlight counts and tiers come from the fragment picture; for the keyword method each page
  // naming a word adds one, and its tier stays null, which is written empty.
  if (answer.method == BatchMethod::kHighlight) {
    for (const Fragment& fragment :
         picture_fragments(answer.question, answer.report.fragment_list).fragments) {
      seen[fragment.text] = {fragment.count, tier_name(fragment.tier)};
    }
  } else {
    for (const PageReport& page : answer.report.pages) {
      for (const Text& word : page.words) ++seen[word].first;
    }
  }
  std::string rows;
  for (const Text& word : answer.words) {
    const auto it = seen.find(word);
    // A word never met, or met zero times, gets an empty count and an empty tier.
    const int count = it == seen.end() ? 0 : it->second.first;
    const char* tier = it == seen.end() || !it->second.second ? "" : it->second.second;
    rows += row(status, word, count > 0 ? std::to_string(count) : "", tier);
  }
  return rows;
}

}  // namespace lexomir
