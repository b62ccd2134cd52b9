#include "cli/terminal_reporter.h"

namespace lexomir {

void TerminalReporter::message(const std::string& line) {
  if (quiet_) return;
  printer_.line("lexomir-cli: " + line);
}

}  // namespace lexomir
