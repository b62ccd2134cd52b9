#pragma once
// The window operations for a terminal: the boxes and the clipboard are texts of this object, so a run of
// either method leaves its result here for the tool to print. One object lives for the whole batch, like
// the one window that several presses of the button share.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "segmentation/window_operations.h"
#include "text/substring_index.h"
#include "text/text.h"

namespace lexomir {

class ConsoleWindow final : public WindowOperations {
 public:
  void set_question(Text question) { question_ = std::move(question); }
  void set_proxy(Text proxy) { proxy_ = std::move(proxy); }
  // Where the proxy box's text comes from for each link instead, such as a batch's proxies in turn.
  void set_proxy_source(std::function<Text()> source) { proxy_source_ = std::move(source); }

  Text read_question_text() override { return question_; }
  Text read_proxy_text() override { return proxy_source_ ? proxy_source_() : proxy_; }
  void set_button_enabled(bool enabled) override { button_enabled_ = enabled; }
  void set_button_caption(const Text& caption) override { caption_ = caption; }
  void set_result_text(const Text& text) override;
  Text read_result_text() override { return index_.text(); }
  bool result_contains(const Text& word) override { return index_.contains(word); }
  void append_result_text(const Text& text) override;
  void put_clipboard_text(const Text& text) override { clipboard_ = text; }

  const Text& result() const { return index_.text(); }
  // Hands the result text over and leaves the result empty, as a run's start would: a batch keeps each
  // answer's text, and copying a result of many megabytes cost as much as building it.
  Text take_result();
  const Text& clipboard() const { return clipboard_; }
  bool button_enabled() const { return button_enabled_; }
  const Text& caption() const { return caption_; }
  // The words appended since the result was last set, without their "；" (none unless kept). Known by where
  // each lies in the result text, since a word may hold "；" itself, which would make splitting the result
  // ambiguous.
  TextArray words() const;
  // Whether words() is wanted at all: plain output prints the result text alone, and then a page of a
  // million fragments need not note where each lies.
  void keep_words(bool keep) { keep_words_ = keep; }

 private:
  void forget_words();

  Text question_;
  Text proxy_;
  std::function<Text()> proxy_source_;
  // The result text lives in its index: with thousands of fragments, searching the whole text for each one
  // dominated a run, and a second copy of a result of many megabytes is memory a hostile page chose.
  SubstringIndex index_;
  Text clipboard_;
  Text caption_;
  // Appended texts follow one another, so each word is known by where its text ends and whether that text
  // ends in "；": a few bytes a word rather than a start and a length, and a list that grows in pieces
  // instead of being copied to twice its size, which a page of a million fragments made cost more than the
  // result text itself.
  std::size_t words_begin_ = 0;
  std::deque<std::uint32_t> word_text_ends_;
  std::vector<bool> word_ends_entry_;
  bool keep_words_ = true;
  bool button_enabled_ = true;
};

}  // namespace lexomir
