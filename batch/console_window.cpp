/*
 * Keeps the result text in its substring index and, while words are kept, notes where each
 * appended text ends and whether it ended in the entry mark, so that words() can cut the result
 * back into words. Setting or taking the result forgets those notes.
 */
#include "batch/console_window.h"

#include "segmentation/captions.h"

namespace lexomir {

void ConsoleWindow::set_result_text(const Text& text) {
  index_.reset(text);
  forget_words();
}

void ConsoleWindow::append_result_text(const Text& text) {
  index_.append(text);
  if (!keep_words_) return;
  word_text_ends_.push_back(static_cast<std::uint32_t>(index_.size()));
  word_ends_entry_.push_back(std::string_view(text).ends_with(kEntryEnd));
}

Text ConsoleWindow::take_result() {
  Text taken = index_.take_text();
  forget_words();
  return taken;
}

TextArray ConsoleWindow::words() const {
  const std::size_t entry_end = std::string_view(kEntryEnd).size();
  TextArray words;
  words.reserve(word_text_ends_.size());
  std::size_t start = words_begin_;
  for (std::size_t i = 0; i < word_text_ends_.size(); ++i) {
    const std::size_t end = word_text_ends_[i];
    // Each word runs from the previous end to its own, less the trailing kEntryEnd when its text
    // had one.
    words.push_back(index_.text().substr(start, end - start - (word_ends_entry_[i] ? entry_end : 0)));
    start = end;
  }
  return words;
}

void ConsoleWindow::forget_words() {
  // Words start at the result's current end, so the text just set is never taken for a word.
  words_begin_ = index_.size();
  std::deque<std::uint32_t>().swap(word_text_ends_);
  std::vector<bool>().swap(word_ends_entry_);
}

}  // namespace lexomir
