#pragma once
// Answers "does this text hold that word" the way search does (exact bytes, a match beginning only where a
// GBK character begins, the empty word held by any non-empty text) for a text that grows by appending, in
// time linear in what is appended and in the word asked about, however the text is shaped. It costs some
// 25 to 35 bytes a byte of text, so the substring index keeps one only over the text appended last.
//
// It is a suffix automaton over the text's bytes, each byte read as one of two symbols: a byte that begins
// a character (any byte below 0x80, or a first byte of 0x80 or more) is itself, a second byte is 256 plus
// itself. A word read the same way begins with a symbol below 256, so it can only be found where a
// character begins, and since a character is split by its bytes, a word that ends on a first byte is found
// wherever a character begins with that byte. A first byte at the end of the text waits for its second
// byte without anything being read again.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace lexomir {

class SuffixAutomaton {
 public:
  explicit SuffixAutomaton(std::string_view text = {});

  // Forgets everything and indexes the text given, as though it had been appended to an empty index. The
  // memory stays, for the next text of about the same size.
  void reset(std::string_view text = {});
  void append(std::string_view piece);
  bool contains(std::string_view word) const;

  // Bytes indexed so far.
  std::size_t size() const { return size_; }
  // Whether the text ends on the first byte of a two-byte character, so that the next byte appended
  // becomes its second byte.
  bool ends_inside_character() const { return in_pair_; }
  // Bytes held, kept memory included.
  std::size_t memory_bytes() const;

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // Storage that grows by buckets each twice the one before, so that growing never copies what is held,
  // a small index stays small and a large one takes its memory in large pieces.
  template <typename T>
  class Buckets {
   public:
    T& operator[](std::size_t i) {
      const Place p = place(i);
      return buckets_[p.bucket][p.offset];
    }
    const T& operator[](std::size_t i) const {
      const Place p = place(i);
      return buckets_[p.bucket][p.offset];
    }
    T* at(std::size_t i) { return &(*this)[i]; }
    const T* at(std::size_t i) const { return &(*this)[i]; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    // Room for n more (at most the first bucket's size), all in one bucket; returns where they begin.
    std::size_t grab(std::size_t n);
    void clear() { size_ = 0; }

   private:
    static constexpr std::size_t kFirstShift = 10;
    struct Place {
      std::size_t bucket;
      std::size_t offset;
    };
    // Bucket b holds 1 << (kFirstShift + b) elements from ((1 << b) - 1) << kFirstShift on.
    static Place place(std::size_t i) {
      const auto bucket = static_cast<std::size_t>(std::bit_width((i >> kFirstShift) + 1)) - 1;
      return {bucket, i - (((std::size_t{1} << bucket) - 1) << kFirstShift)};
    }
    struct Release {
      void operator()(T* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<T[], Release>> buckets_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // elements in the buckets held
  };

  // A state's one edge sits in the state itself, as most states have only one; more sit in a block of
  // the edge store, as long as the next power of two. An edge's symbol carries a mark when the edge is
  // solid (the target's longest string is the source's plus one symbol), which is all the building needs
  // to know of lengths.
  struct State {
    std::uint32_t link;    // the state of its longest suffix that leads elsewhere
    std::uint32_t edge;    // the one edge's target, or where the block of edges begins
    std::uint16_t symbol;  // the one edge's symbol and mark
    std::uint16_t count;   // edges
  };
  // Where one edge's marked symbol and target are kept.
  struct Edge {
    std::uint16_t* symbol = nullptr;
    std::uint32_t* target = nullptr;
  };

  void extend(std::uint16_t symbol);
  std::uint32_t new_state(std::uint32_t link);
  // The target of the state's edge for the symbol, or kNone.
  std::uint32_t follow(std::uint32_t state, std::uint16_t symbol) const;
  Edge find_edge(std::uint32_t state, std::uint16_t symbol);
  void add_edge(std::uint32_t state, std::uint16_t marked_symbol, std::uint32_t target);
  std::uint32_t take_block(unsigned room);
  void copy_edges_unmarked(const State& from, State& to);

  // The root's edges are a plain table: every walk up the links ends there.
  std::vector<std::uint32_t> root_edges_;
  std::vector<std::uint16_t> root_symbols_;
  Buckets<State> states_;
  Buckets<std::uint16_t> edge_symbols_;
  Buckets<std::uint32_t> edge_targets_;
  // Blocks given back when their state outgrew them, by log2 of their size, for the next state that
  // needs one.
  std::vector<std::vector<std::uint32_t>> spare_blocks_;
  std::uint32_t last_ = 0;
  std::size_t size_ = 0;
  bool in_pair_ = false;
};

}  // namespace lexomir
