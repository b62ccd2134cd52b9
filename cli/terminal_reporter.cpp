/*
 * Prints each batch message through the line printer, prefixed, unless quiet.
 */
#include "cli/terminal_reporter.h"

#include "batch/terminal_text.h"

namespace lexomir {

void TerminalReporter::message(const std::string& line) {
  if (quiet_) return;
  printer_.line("lexomir-cli: " + escape_controls(line, encoding_));
}

}  // namespace lexomir
