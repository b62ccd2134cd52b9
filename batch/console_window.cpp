#include "batch/console_window.h"

#include "segmentation/captions.h"

namespace lexomir {

void ConsoleWindow::set_result_text(const Text& text) {
  index_.reset(text);
  words_.clear();
}

void ConsoleWindow::append_result_text(const Text& text) {
  const std::string_view end = kEntryEnd;
  const bool ends_entry = std::string_view(text).ends_with(end);
  words_.push_back({index_.size(), text.size() - (ends_entry ? end.size() : 0)});
  index_.append(text);
}

Text ConsoleWindow::take_result() {
  Text taken = index_.take_text();
  words_.clear();
  return taken;
}

TextArray ConsoleWindow::words() const {
  TextArray words;
  words.reserve(words_.size());
  for (const Span& span : words_) words.push_back(index_.text().substr(span.start, span.length));
  return words;
}

}  // namespace lexomir
