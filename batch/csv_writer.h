#pragma once
#include "batch/answer_writer.h"

namespace lexomir {

// One row per word, quoted as RFC 4180 says, for spreadsheets: UTF-8 with a byte-order mark, so that a
// spreadsheet shows the Chinese, or GBK with --encoding gbk. A question without words still gets a row,
// so that its status shows. Every row names its question's place in the input and how many rows its answer
// has, so that --resume can tell an answer cut short from a whole one.
class CsvWriter final : public AnswerWriter {
 public:
  // cut: one row per highlighted fragment (its tier and count) instead of one per word of the result.
  explicit CsvWriter(TerminalEncoding encoding, bool cut = false) : encoding_(encoding), cut_(cut) {}
  std::string head() const override;
  std::string record(const Answer& answer) const override;
  std::string identity(const Answer& answer) const override;
  std::string renumbered(std::string_view record, std::size_t index) const override;

  static constexpr char kHeader[] = "index,question,status,method,word,count,tier,rows\r\n";
  static constexpr char kCutHeader[] = "index,question,status,method,fragment,count,tier,rows\r\n";
  static constexpr std::size_t kColumns = 8;

  // The question or word as its cell holds it, before quoting: in the file's encoding, its control
  // characters made visible, and with an apostrophe in front of what a spreadsheet would take for a formula,
  // or of what begins with an apostrophe already, so that unescape_cell gives the text back.
  std::string cell(const Text& gbk) const;
  // The text in the file's encoding with its apostrophe, if it needs one, and back.
  static std::string escape_cell(std::string text);
  static std::string unescape_cell(const std::string& cell);

 private:
  // C0 controls other than tab, CR and LF, DEL and (in UTF-8) the C1 controls as "\xHH" or "\u00HH".
  std::string visible_controls(const std::string& text) const;

  TerminalEncoding encoding_;
  bool cut_;
};

// RFC 4180: a field holding a comma, a quote or a line break goes in quotes, its quotes doubled.
std::string csv_field(const std::string& text);

// A spreadsheet runs a cell that starts with one of these as a formula (OWASP's list).
bool looks_like_formula(const std::string& text);

struct CsvRow {
  std::vector<std::string> fields;
  std::size_t begin = 0;  // its bytes in the content, line break included
  std::size_t end = 0;
  std::size_t line = 1;  // the line it starts on
};

// What stops content from being RFC 4180.
enum class CsvFault { kNone, kQuoteInCell, kCarriageReturnInCell, kTextAfterQuotedCell };

struct CsvRows {
  std::vector<CsvRow> rows;  // every complete row, in order
  // What follows the last complete row: a row cut short, unless error says the content is not CSV.
  std::size_t complete_bytes = 0;
  bool tail_spans_lines = false;     // that row is cut inside a quoted cell that holds a line break
  std::string error;                 // where the content stops being RFC 4180, such as a quote inside a cell
  CsvFault fault = CsvFault::kNone;  // the same, as a kind
  std::size_t error_line = 0;
};

// Strict RFC 4180 (CRLF or LF line ends): a quote opens a cell or closes it, nothing else.
CsvRows parse_csv(const std::string& content);

}  // namespace lexomir
