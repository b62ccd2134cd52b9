#pragma once
// Answers "does this text hold that word" the way search does (exact bytes, a match beginning only where a
// GBK character begins, the empty word held by any non-empty text) for a text that grows by appending,
// whatever the text's shape, in at most about 5 bytes a byte of text, the text itself included, beyond a
// fixed quarter of a megabyte or so: a hostile page of distinct fragments costs memory in proportion to what
// it leaves in the result, no more.
//
// The text appended last (up to 8 KB) sits in a suffix automaton, which answers in the time of the
// word but costs some 30 bytes a byte. Older text is cut into blocks, each with its character starts sorted
// by the bytes that follow them up to the block's end, searched by halving. Blocks of a size merge into one
// of the next size as they accumulate, so there are few blocks and every byte is sorted only a few times.
// A match that begins in one block and runs on past its end is found by comparing the few places before
// that end. Most words asked about a large text are new, and most of those are turned away before any
// block is searched: words of one or two bytes by a table of every byte and pair of bytes that begins a
// character, longer ones by a filter of the first 4 and 8 bytes at every character start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/suffix_automaton.h"

namespace lexomir {

class SubstringIndex {
 public:
  // How the text is cut up: the automaton's share before it becomes a block, and how many blocks of one
  // size merge (twice as many of the smallest). The defaults suit texts of any size; tests pick tiny ones to
  // reach every path.
  struct Shape {
    std::size_t tail_bytes = 8 * 1024;
    std::size_t blocks_per_level = 32;
  };

  explicit SubstringIndex(std::string_view text = {}) : SubstringIndex(text, Shape{}) {}
  SubstringIndex(std::string_view text, Shape shape);

  // Forgets everything and indexes the text given, as though it had been appended to an empty index.
  void reset(std::string_view text = {});
  void append(std::string_view piece);
  bool contains(std::string_view word) const;

  // The text indexed so far.
  const std::string& text() const { return text_; }
  // Hands the text over and leaves the index empty.
  std::string take_text();
  std::size_t size() const { return text_.size(); }
  // Whether the text ends on the first byte of a two-byte character, so that the next byte appended
  // becomes its second byte.
  bool ends_inside_character() const { return in_pair_; }
  // Bytes held for the text (as long as it is; its spare room is never touched) and its index, the
  // automaton's bounded share included.
  std::size_t memory_bytes() const;

 private:
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;
    unsigned level = 0;
    // The character starts in [begin, end), ordered by text_[start, end), each as its distance from begin in
    // `width` bytes, low byte first: as few as the block's length needs, so that the blocks up to 16 MB,
    // which hold nearly all of any result, cost 3 bytes a start rather than 4.
    std::unique_ptr<unsigned char[], Free> starts;
    std::size_t count = 0;
    unsigned width = 4;
  };

  void append_to_tail(std::string_view piece);
  void freeze();
  Block sorted_block(std::size_t begin, std::size_t end, unsigned level) const;
  bool starts_character(std::size_t at) const { return (starts_[at >> 6] >> (at & 63)) & 1; }
  // Whether the word begins in [at - word's length + 1, at) and runs on past at.
  bool found_across(std::size_t at, std::string_view word) const;
  bool found_in(const Block& block, std::string_view word) const;
  template <unsigned Width>
  bool found_in_width(const Block& block, std::string_view word) const;
  void add_keys(std::size_t from, std::size_t to);
  void regrow_filter();
  bool filter_may_hold(std::string_view word) const;

  Shape shape_;
  std::string text_;
  std::vector<std::uint64_t> starts_;  // a bit a byte: whether a character begins there
  bool in_pair_ = false;
  // text_[0, frozen_) lies in blocks_ (oldest first), the rest in tail_.
  std::size_t frozen_ = 0;
  SuffixAutomaton tail_;
  std::vector<Block> blocks_;
  std::vector<std::uint64_t> single_bytes_;  // a bit for each byte that begins a character somewhere
  std::vector<std::uint64_t> byte_pairs_;    // a bit for each pair of bytes that begins one
  // Bits set for the first 4 and 8 bytes at every character start whose bytes lie in text_[0, frozen_).
  std::vector<std::uint64_t> filter_;
  std::size_t filter_sized_for_ = 0;  // frozen_ when the filter was last sized
};

}  // namespace lexomir
