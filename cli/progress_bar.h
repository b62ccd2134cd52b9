#pragma once
// One line on a terminal, redrawn in place: question i of N (N when known), the links of the question under
// way, the rate and the time left. Safe from the workers of a batch. It draws through the line printer that
// owns standard error, so that messages and the bar never share a line.
#include <chrono>
#include <mutex>
#include <optional>

#include "cli/line_printer.h"

namespace lexomir {

class ProgressBar {
 public:
  ProgressBar(LinePrinter& printer, bool enabled, std::optional<std::size_t> total = std::nullopt)
      : printer_(printer), enabled_(enabled), total_(total), started_(std::chrono::steady_clock::now()) {}
  ~ProgressBar() { finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void question_started(std::size_t number);
  void links(int done, int total);
  void question_done();
  // Ends the bar's line, so that what follows starts on a line of its own.
  void finish();

 private:
  void draw();

  std::mutex mutex_;
  LinePrinter& printer_;
  bool enabled_;
  std::optional<std::size_t> total_;
  std::chrono::steady_clock::time_point started_;
  std::size_t current_ = 0;
  std::size_t done_ = 0;
  int links_done_ = 0;
  int links_total_ = 0;
  bool finished_ = false;
};

}  // namespace lexomir
