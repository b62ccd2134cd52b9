#include "text/suffix_automaton.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace lexomir {

namespace {

constexpr std::uint16_t kSymbols = 512;
constexpr std::uint16_t kSymbolBits = 0x01FF;
constexpr std::uint16_t kSolid = 0x8000;
constexpr unsigned kRooms = 10;  // blocks of up to 1 << 9 = 512 edges, one per symbol

bool is_lead(unsigned char byte) { return byte >= 0x80; }

std::uint16_t symbol_of(unsigned char byte, bool second) {
  return second ? static_cast<std::uint16_t>(256 + byte) : byte;
}

// A large index spends much of its time on page faults and address-translation misses unless its
// buckets sit in huge pages, where the system offers them.
void* allocate_bucket(std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (bytes >= kHuge && bytes % kHuge == 0) {
    void* p = std::aligned_alloc(kHuge, bytes);
    if (p != nullptr) madvise(p, bytes, MADV_HUGEPAGE);
    return p;
  }
#endif
  return std::malloc(bytes);
}

// Where the symbol sits among a state's marked symbols, or -1. A state of a character's first byte may have
// an edge for nearly every second byte, so a long list is compared eight symbols at a time; a list that
// long lies in a block of at least eight, which the last comparison may read up to its end.
int find_symbol(const std::uint16_t* symbols, unsigned count, std::uint16_t symbol) {
#if defined(__SSE2__)
  if (count >= 8) {
    const __m128i bits = _mm_set1_epi16(static_cast<short>(kSymbolBits));
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(symbol));
    const auto matches = [&](unsigned from) {
      const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols + from));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, bits), wanted)));
    };
    unsigned from = 0;
    for (; from + 8 <= count; from += 8) {
      if (const unsigned found = matches(from); found != 0)
        return static_cast<int>(from + std::countr_zero(found) / 2);
    }
    if (from < count) {
      // The last few again, from eight before the end: only the ones not yet compared count.
      const unsigned seen = from - (count - 8);
      if (const unsigned found = matches(count - 8) >> (2 * seen); found != 0) {
        return static_cast<int>(from + std::countr_zero(found) / 2);
      }
    }
    return -1;
  }
#endif
  for (unsigned i = 0; i < count; ++i) {
    if ((symbols[i] & kSymbolBits) == symbol) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

template <typename T>
std::size_t SuffixAutomaton::Buckets<T>::grab(std::size_t n) {
  if (n == 1 && size_ < capacity_) return size_++;
  std::size_t at = size_;
  const Place first = place(at);
  const Place last = place(at + n - 1);
  if (first.bucket != last.bucket) at += (std::size_t{1} << (kFirstShift + first.bucket)) - first.offset;
  while (place(at + n - 1).bucket >= buckets_.size()) {
    const std::size_t bytes = (std::size_t{1} << (kFirstShift + buckets_.size())) * sizeof(T);
    T* bucket = static_cast<T*>(allocate_bucket(bytes));
    if (bucket == nullptr) throw std::bad_alloc();
    buckets_.emplace_back(bucket);
    capacity_ = ((std::size_t{1} << buckets_.size()) - 1) << kFirstShift;
  }
  size_ = at + n;
  return at;
}

SuffixAutomaton::SuffixAutomaton(std::string_view text) { reset(text); }

void SuffixAutomaton::reset(std::string_view text) {
  root_edges_.assign(kSymbols, kNone);
  root_symbols_.resize(kSymbols);
  for (std::uint16_t symbol = 0; symbol < kSymbols; ++symbol) root_symbols_[symbol] = symbol;
  states_.clear();
  edge_symbols_.clear();
  edge_targets_.clear();
  spare_blocks_.assign(kRooms, {});
  last_ = new_state(kNone);
  size_ = 0;
  in_pair_ = false;
  append(text);
}

std::size_t SuffixAutomaton::memory_bytes() const {
  return states_.capacity() * sizeof(State) +
         edge_symbols_.capacity() * (sizeof(std::uint16_t) + sizeof(std::uint32_t)) +
         root_edges_.capacity() * sizeof(std::uint32_t) + root_symbols_.capacity() * sizeof(std::uint16_t);
}

void SuffixAutomaton::append(std::string_view piece) {
  for (const char c : piece) {
    const auto byte = static_cast<unsigned char>(c);
    extend(symbol_of(byte, in_pair_));
    in_pair_ = !in_pair_ && is_lead(byte);
  }
  size_ += piece.size();
}

bool SuffixAutomaton::contains(std::string_view word) const {
  if (word.empty()) return size_ != 0;
  std::uint32_t state = 0;
  bool in_pair = false;
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    state = follow(state, symbol_of(byte, in_pair));
    if (state == kNone) return false;
    in_pair = !in_pair && is_lead(byte);
  }
  return true;
}

void SuffixAutomaton::extend(std::uint16_t symbol) {
  const std::uint32_t current = new_state(0);
  std::uint32_t p = last_;
  last_ = current;
  // Only the edge from the state of the whole text so far is solid.
  std::uint16_t mark = kSolid;
  Edge found;
  for (; p != kNone; p = states_[p].link) {
    found = find_edge(p, symbol);
    if (found.target != nullptr) break;
    add_edge(p, symbol | mark, current);
    mark = 0;
  }
  if (p == kNone) return;  // linked to the root
  const std::uint32_t q = *found.target;
  if ((*found.symbol & kSolid) != 0) {
    states_[current].link = q;
    return;
  }
  // q also stands for longer strings than p's plus the symbol: a copy takes the shorter ones.
  const std::uint32_t clone = new_state(states_[q].link);
  copy_edges_unmarked(states_[q], states_[clone]);
  *found.target = clone;
  *found.symbol |= kSolid;
  for (p = states_[p].link; p != kNone; p = states_[p].link) {
    const Edge edge = find_edge(p, symbol);
    if (*edge.target != q) break;
    *edge.target = clone;  // unmarked before and after: p is shorter than the one above
  }
  states_[q].link = clone;
  states_[current].link = clone;
}

std::uint32_t SuffixAutomaton::new_state(std::uint32_t link) {
  const auto at = static_cast<std::uint32_t>(states_.grab(1));
  states_[at] = State{link, kNone, 0, 0};
  return at;
}

std::uint32_t SuffixAutomaton::follow(std::uint32_t state, std::uint16_t symbol) const {
  if (state == 0) return root_edges_[symbol];
  const State& s = states_[state];
  if (s.count <= 1) return s.count == 1 && (s.symbol & kSymbolBits) == symbol ? s.edge : kNone;
  const int i = find_symbol(edge_symbols_.at(s.edge), s.count, symbol);
  return i < 0 ? kNone : edge_targets_[s.edge + static_cast<unsigned>(i)];
}

SuffixAutomaton::Edge SuffixAutomaton::find_edge(std::uint32_t state, std::uint16_t symbol) {
  if (state == 0) {
    if (root_edges_[symbol] == kNone) return {};
    return {&root_symbols_[symbol], &root_edges_[symbol]};
  }
  State& s = states_[state];
  if (s.count <= 1) {
    if (s.count == 1 && (s.symbol & kSymbolBits) == symbol) return {&s.symbol, &s.edge};
    return {};
  }
  std::uint16_t* symbols = edge_symbols_.at(s.edge);
  const int i = find_symbol(symbols, s.count, symbol);
  if (i < 0) return {};
  return {symbols + i, edge_targets_.at(s.edge + static_cast<unsigned>(i))};
}

void SuffixAutomaton::add_edge(std::uint32_t state, std::uint16_t marked_symbol, std::uint32_t target) {
  if (state == 0) {
    root_symbols_[marked_symbol & kSymbolBits] = marked_symbol;
    root_edges_[marked_symbol & kSymbolBits] = target;
    return;
  }
  State& s = states_[state];
  if (s.count == 0) {
    s.symbol = marked_symbol;
    s.edge = target;
    s.count = 1;
    return;
  }
  if (s.count == 1) {
    const std::uint32_t block = take_block(1);
    edge_symbols_[block] = s.symbol;
    edge_targets_[block] = s.edge;
    s.edge = block;
  } else if ((s.count & (s.count - 1)) == 0) {  // a full block: its size is the count
    const auto room = static_cast<unsigned>(std::countr_zero(s.count));
    const std::uint32_t block = take_block(room + 1);
    std::memcpy(edge_symbols_.at(block), edge_symbols_.at(s.edge), s.count * sizeof(std::uint16_t));
    std::memcpy(edge_targets_.at(block), edge_targets_.at(s.edge), s.count * sizeof(std::uint32_t));
    spare_blocks_[room].push_back(s.edge);
    s.edge = block;
  }
  edge_symbols_[s.edge + s.count] = marked_symbol;
  edge_targets_[s.edge + s.count] = target;
  ++s.count;
}

void SuffixAutomaton::copy_edges_unmarked(const State& from, State& to) {
  to.count = from.count;
  if (from.count <= 1) {
    to.symbol = static_cast<std::uint16_t>(from.symbol & kSymbolBits);
    to.edge = from.edge;
    return;
  }
  to.edge = take_block(static_cast<unsigned>(std::bit_width(static_cast<unsigned>(from.count - 1))));
  std::uint16_t* symbols = edge_symbols_.at(to.edge);
  std::memcpy(symbols, edge_symbols_.at(from.edge), from.count * sizeof(std::uint16_t));
  for (std::uint16_t i = 0; i < from.count; ++i) symbols[i] &= kSymbolBits;
  std::memcpy(edge_targets_.at(to.edge), edge_targets_.at(from.edge), from.count * sizeof(std::uint32_t));
}

std::uint32_t SuffixAutomaton::take_block(unsigned room) {
  std::vector<std::uint32_t>& spare = spare_blocks_[room];
  if (!spare.empty()) {
    const std::uint32_t at = spare.back();
    spare.pop_back();
    return at;
  }
  const std::size_t n = std::size_t{1} << room;
  const std::size_t at = edge_symbols_.grab(n);
  edge_targets_.grab(n);  // the two stores grow alike, so a block sits at the same place in both
  return static_cast<std::uint32_t>(at);
}

}  // namespace lexomir
