#pragma once
// One line on a terminal, redrawn in place: question i of N (N when known), the links of the question under
// way, the rate and the time left. Safe from the workers of a batch.
#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>

namespace lexomir {

class ProgressBar {
 public:
  ProgressBar(std::ostream& out, bool enabled, std::optional<std::size_t> total = std::nullopt)
      : out_(out), enabled_(enabled), total_(total), started_(std::chrono::steady_clock::now()) {}
  ~ProgressBar() { finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void question_started(std::size_t number);
  void links(int done, int total);
  void question_done();
  // Leaves the line empty for whatever is printed next; the next update draws the bar again.
  void clear();
  // Ends the bar's line, so that what follows starts on a line of its own.
  void finish();

 private:
  void draw();

  std::mutex mutex_;
  std::ostream& out_;
  bool enabled_;
  std::optional<std::size_t> total_;
  std::chrono::steady_clock::time_point started_;
  std::size_t current_ = 0;
  std::size_t done_ = 0;
  int links_done_ = 0;
  int links_total_ = 0;
  bool drawn_ = false;
};

}  // namespace lexomir
