/*
 * Chooses the AnswerWriter for a batch's output format and gives the text names of methods and
 * formats. Each writer gets only the options its format uses: the JSON Lines writer only the
 * keywords, the CSV writer the encoding and cut, the plain writer all three.
 */
#include "batch/answer_writer.h"

#include "batch/csv_writer.h"
#include "batch/jsonl_writer.h"
#include "batch/plain_writer.h"

namespace lexomir {

std::unique_ptr<AnswerWriter> make_answer_writer(OutputFormat format, TerminalEncoding encoding, bool cut,
                                                 const TextArray& keywords) {
  switch (format) {
    case OutputFormat::kJsonLines:
      return std::make_unique<JsonLinesWriter>(keywords);
    case OutputFormat::kCsv:
      return std::make_unique<CsvWriter>(encoding, cut);
    case OutputFormat::kPlain:
      // Plain, and any value the switch does not name, reaches the plain writer below.
      break;
  }
  return std::make_unique<PlainWriter>(encoding, cut, keywords);
}

std::string_view method_name(BatchMethod method) {
  return method == BatchMethod::kHighlight ? "highlight" : "keywords";
}

std::string_view format_name(OutputFormat format) {
  switch (format) {
    case OutputFormat::kJsonLines:
      return "jsonl";
    case OutputFormat::kCsv:
      return "csv";
    case OutputFormat::kPlain:
      break;
  }
  return "plain";
}

}  // namespace lexomir
