#pragma once
// The batch's messages and progress on standard error, both through the line printer that owns it: each
// message on a line of its own beside the progress bar; nothing but the bar's end with --quiet.
#include <string>

#include "batch/runner.h"
#include "cli/line_printer.h"
#include "cli/progress_bar.h"

namespace lexomir {

class TerminalReporter final : public BatchReporter {
 public:
  // encoding: standard error's, in which the messages' control characters are made visible.
  TerminalReporter(LinePrinter& printer, ProgressBar& progress, bool quiet, TerminalEncoding encoding)
      : printer_(printer), progress_(progress), quiet_(quiet), encoding_(encoding) {}

  void message(const std::string& line) override;
  void question_started(std::size_t number) override { progress_.question_started(number); }
  void links(int done, int total) override { progress_.links(done, total); }
  void question_done() override { progress_.question_done(); }

 private:
  LinePrinter& printer_;
  ProgressBar& progress_;
  bool quiet_;
  TerminalEncoding encoding_;
};

}  // namespace lexomir
