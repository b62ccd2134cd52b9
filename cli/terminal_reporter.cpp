#include "cli/terminal_reporter.h"

namespace lexomir {

void TerminalReporter::message(const std::string& line) {
  if (quiet_) return;
  std::lock_guard lock(mutex_);
  progress_.clear();
  err_ << "lexomir-cli: " << line << '\n' << std::flush;
}

}  // namespace lexomir
