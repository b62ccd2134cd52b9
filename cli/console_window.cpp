/*
 * Keeps the result text, its index and a word list in step: a set resets all three, and each
 * append adds one word with a trailing kEntryEnd cut off.
 */
#include "cli/console_window.h"

#include "segmentation/captions.h"

namespace lexomir {

void ConsoleWindow::set_result_text(const Text& text) {
  result_ = text;
  index_.reset(text);
  words_.clear();
}

void ConsoleWindow::append_result_text(const Text& text) {
  result_ += text;
  index_.append(text);
  const Text end = kEntryEnd;
  if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) {
    words_.push_back(text.substr(0, text.size() - end.size()));
  } else {
    words_.push_back(text);
  }
}

}  // namespace lexomir
