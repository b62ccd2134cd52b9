/*
 * Draws a status line only when smart_; every write holds mutex_, so a line and a status redraw
 * from different threads never interleave.
 */
#include "cli/line_printer.h"

namespace lexomir {

namespace {
constexpr char kEraseLine[] = "\r\x1b[K";
}  // namespace

void LinePrinter::status(const std::string& text) {
  if (!smart_) return;
  std::lock_guard lock(mutex_);
  status_ = text;
  out_ << kEraseLine << status_ << std::flush;
  shown_ = true;
}

void LinePrinter::line(const std::string& text) {
  std::lock_guard lock(mutex_);
  erase_status();
  out_ << text << '\n';
  // The status is drawn again without a newline, so the next call erases it first.
  if (shown_) out_ << status_;
  out_ << std::flush;
}

void LinePrinter::finish() {
  std::lock_guard lock(mutex_);
  if (shown_) out_ << '\n' << std::flush;
  shown_ = false;
  status_.clear();
}

void LinePrinter::erase_status() {
  if (shown_) out_ << kEraseLine;
}

}  // namespace lexomir
