#include "batch/plain_writer.h"

#include "batch/terminal_text.h"

namespace lexomir {

std::string PlainWriter::record(const Answer& answer) const {
  if (answer.kind != AnswerKind::kAsked) return "\n";
  // One line per question, so a line break inside a word would break the pairing with the input.
  Text line = answer.result;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const std::string shown = encoding_ == TerminalEncoding::kGbk ? line : gbk_to_utf8(line);
  return escape_controls(shown, encoding_) + "\n";
}

}  // namespace lexomir
