#include "text/substring_index.h"

#include <algorithm>
#include <cstring>

namespace lexomir {

namespace {

constexpr std::uint16_t kSymbols = 512;
constexpr std::uint8_t kRooms = 10;  // up to 1 << 9 = 512 edges, one per symbol

bool is_lead(unsigned char byte) { return byte >= 0x80; }

}  // namespace

template <typename T>
std::size_t SubstringIndex::Paged<T>::grab(std::size_t n) {
  std::size_t at = size_;
  if ((at & (kPage - 1)) + n > kPage) at = (at | (kPage - 1)) + 1;  // the rest of this page stays unused
  while (pages_.size() * kPage < at + n) pages_.push_back(std::make_unique_for_overwrite<T[]>(kPage));
  size_ = at + n;
  return at;
}

SubstringIndex::SubstringIndex(std::string_view text) { reset(text); }

void SubstringIndex::reset(std::string_view text) {
  root_edges_.assign(kSymbols, kNone);
  states_.clear();
  edge_symbols_.clear();
  edge_targets_.clear();
  spare_edges_.assign(kRooms, {});
  last_ = new_state(0);
  states_[last_].link = kNone;
  size_ = 0;
  in_pair_ = false;
  append(text);
}

void SubstringIndex::append(std::string_view piece) {
  for (const char c : piece) {
    const auto byte = static_cast<unsigned char>(c);
    extend(in_pair_ ? static_cast<std::uint16_t>(256 + byte) : byte);
    in_pair_ = !in_pair_ && is_lead(byte);
  }
  size_ += piece.size();
}

bool SubstringIndex::contains(std::string_view word) const {
  if (word.empty()) return size_ != 0;
  std::uint32_t state = 0;
  bool in_pair = false;
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    state = follow(state, in_pair ? static_cast<std::uint16_t>(256 + byte) : byte);
    if (state == kNone) return false;
    in_pair = !in_pair && is_lead(byte);
  }
  return true;
}

void SubstringIndex::extend(std::uint16_t symbol) {
  const std::uint32_t current = new_state(states_[last_].length + 1);
  std::uint32_t p = last_;
  while (p != kNone && follow(p, symbol) == kNone) {
    add_edge(p, symbol, current);
    p = states_[p].link;
  }
  last_ = current;
  if (p == kNone) {
    states_[current].link = 0;
    return;
  }
  const std::uint32_t q = follow(p, symbol);
  if (states_[p].length + 1 == states_[q].length) {
    states_[current].link = q;
    return;
  }
  const std::uint32_t clone = new_state(states_[p].length + 1);
  {
    State& copy = states_[clone];
    const State& original = states_[q];
    copy.link = original.link;
    if (original.count != 0) {
      copy.room = original.room;
      while (copy.room > 0 && (1u << (copy.room - 1)) >= original.count) --copy.room;
      copy.edges = take_edges(copy.room);
      copy.count = original.count;
      std::memcpy(edge_symbols_.at(copy.edges), edge_symbols_.at(original.edges),
                  original.count * sizeof(std::uint16_t));
      std::memcpy(edge_targets_.at(copy.edges), edge_targets_.at(original.edges),
                  original.count * sizeof(std::uint32_t));
    }
  }
  for (; p != kNone; p = states_[p].link) {
    std::uint32_t* target = edge_target(p, symbol);
    if (*target != q) break;
    *target = clone;
  }
  states_[q].link = clone;
  states_[current].link = clone;
}

std::uint32_t SubstringIndex::new_state(std::uint32_t length) {
  const auto at = static_cast<std::uint32_t>(states_.grab(1));
  states_[at] = State{length, kNone, 0, 0, 0};
  return at;
}

std::uint32_t SubstringIndex::follow(std::uint32_t state, std::uint16_t symbol) const {
  if (state == 0) return root_edges_[symbol];
  const State& s = states_[state];
  if (s.count == 0) return kNone;
  const std::uint16_t* symbols = edge_symbols_.at(s.edges);
  for (std::uint16_t i = 0; i < s.count; ++i) {
    if (symbols[i] == symbol) return edge_targets_[s.edges + i];
  }
  return kNone;
}

std::uint32_t* SubstringIndex::edge_target(std::uint32_t state, std::uint16_t symbol) {
  if (state == 0) return &root_edges_[symbol];
  const State& s = states_[state];
  const std::uint16_t* symbols = edge_symbols_.at(s.edges);
  for (std::uint16_t i = 0; i < s.count; ++i) {
    if (symbols[i] == symbol) return edge_targets_.at(s.edges + i);
  }
  return nullptr;  // callers ask only for edges they know to exist
}

void SubstringIndex::add_edge(std::uint32_t state, std::uint16_t symbol, std::uint32_t target) {
  if (state == 0) {
    root_edges_[symbol] = target;
    return;
  }
  State& s = states_[state];
  if (s.count == 0) {
    s.room = 0;
    s.edges = take_edges(0);
  } else if (s.count == (1u << s.room)) {
    const std::uint32_t moved = take_edges(static_cast<std::uint8_t>(s.room + 1));
    std::memcpy(edge_symbols_.at(moved), edge_symbols_.at(s.edges), s.count * sizeof(std::uint16_t));
    std::memcpy(edge_targets_.at(moved), edge_targets_.at(s.edges), s.count * sizeof(std::uint32_t));
    give_back_edges(s.edges, s.room);
    s.edges = moved;
    ++s.room;
  }
  edge_symbols_[s.edges + s.count] = symbol;
  edge_targets_[s.edges + s.count] = target;
  ++s.count;
}

std::uint32_t SubstringIndex::take_edges(std::uint8_t room) {
  std::vector<std::uint32_t>& spare = spare_edges_[room];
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

void SubstringIndex::give_back_edges(std::uint32_t at, std::uint8_t room) {
  spare_edges_[room].push_back(at);
}

}  // namespace lexomir
