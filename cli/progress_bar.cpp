/*
 * Keeps one status line on standard error up to date as a batch runs. Each public method takes the
 * mutex, updates the counters and redraws, so draw always runs under the lock. finish ends the
 * line once through the printer, and later calls draw nothing.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace lexomir {

namespace {
constexpr int kWidth = 20;

// Rounds to the nearest whole second: 125.6 becomes 126, shown as "2:06".
std::string minutes_and_seconds(double seconds) {
  char text[32];
  const long whole = static_cast<long>(seconds + 0.5);
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}
}  // namespace

void ProgressBar::question_started(std::size_t number) {
  std::lock_guard lock(mutex_);
  // max keeps the shown number from going back when workers start questions out of order.
  current_ = std::max(current_, number);
  links_done_ = links_total_ = 0;
  draw();
}

void ProgressBar::links(int done, int total) {
  std::lock_guard lock(mutex_);
  links_done_ = done;
  links_total_ = total;
  draw();
}

void ProgressBar::question_done() {
  std::lock_guard lock(mutex_);
  ++done_;
  draw();
}

void ProgressBar::finish() {
  std::lock_guard lock(mutex_);
  if (!enabled_ || finished_) return;
  finished_ = true;
  printer_.finish();
}

void ProgressBar::draw() {
  if (!enabled_ || finished_) return;
  std::string line = "question " + std::to_string(current_);
  if (total_) line += " of " + std::to_string(*total_);
  if (total_ && *total_ > 0) {
    // Integer division: 3 done of 8 gives 60 / 8 = 7 '#' and 13 '-'.
    const auto filled = static_cast<int>(kWidth * done_ / *total_);
    line = "[" + std::string(filled, '#') + std::string(kWidth - filled, '-') + "] " + line;
  }
  if (links_total_ > 0)
    line += ", " + std::to_string(links_done_) + "/" + std::to_string(links_total_) + " pages";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (done_ > 0 && seconds > 0) {
    const double per_minute = 60.0 * static_cast<double>(done_) / seconds;
    char rate[32];
    std::snprintf(rate, sizeof rate, ", %.1f/min", per_minute);
    line += rate;
    if (total_ && *total_ > done_) {
      // Time left is the remaining questions divided by the rate: 10 done in 120 s is 5/min, so
      // with 40 in all, 30 remain, which is 360 s, shown as "6:00".
      line += ", " + minutes_and_seconds(static_cast<double>(*total_ - done_) * 60.0 / per_minute) + " left";
    }
  }
  printer_.status(line);
}

}  // namespace lexomir
