#pragma once
// Standard error while a batch runs, owned by one object (ninja's line printer is the model): a status line
// redrawn in place on a terminal, and whole lines printed above it. A line clears the status first and draws
// it again below, so that a message never lands after the bar on the bar's line. Safe from any thread; while
// it lives, nothing else writes to its stream.
#include <mutex>
#include <ostream>
#include <string>

namespace lexomir {

class LinePrinter {
 public:
  // smart: the stream is a terminal that takes "\r" and the erase-line sequence; otherwise no status is
  // shown.
  LinePrinter(std::ostream& out, bool smart) : out_(out), smart_(smart) {}
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  bool smart() const { return smart_; }
  // Puts text in the status line's place.
  void status(const std::string& text);
  // text on a line of its own.
  void line(const std::string& text);
  // Ends the status line where it stands, so that what follows starts on a line of its own; the status is
  // not drawn again.
  void finish();

 private:
  void erase_status();

  std::mutex mutex_;
  std::ostream& out_;
  const bool smart_;
  std::string status_;
  bool shown_ = false;
};

}  // namespace lexomir
