#pragma once
// The batch's messages and progress on standard error: each message on a line of its own, the progress bar
// cleared first so that the two never mix; nothing but the bar's end with --quiet.
#include <mutex>
#include <ostream>
#include <string>

#include "batch/runner.h"
#include "cli/progress_bar.h"

namespace lexomir {

class TerminalReporter final : public BatchReporter {
 public:
  TerminalReporter(std::ostream& err, ProgressBar& progress, bool quiet)
      : err_(err), progress_(progress), quiet_(quiet) {}

  void message(const std::string& line) override;
  void question_started(std::size_t number) override { progress_.question_started(number); }
  void links(int done, int total) override { progress_.links(done, total); }
  void question_done() override { progress_.question_done(); }

 private:
  std::mutex mutex_;
  std::ostream& err_;
  ProgressBar& progress_;
  bool quiet_;
};

}  // namespace lexomir
