#include "text/substring_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "text/suffix_sort.h"

namespace lexomir {

namespace {

constexpr std::size_t kKeyLengths[] = {4, 8};
// Filter bits for each byte of text when it is sized; it is sized again when the text has doubled, so it
// holds 4 to 8 bits a byte.
constexpr std::size_t kFilterBitsPerByte = 8;

bool is_lead(unsigned char byte) { return byte >= 0x80; }

void set_bit(std::vector<std::uint64_t>& bits, std::size_t at) {
  bits[at >> 6] |= std::uint64_t{1} << (at & 63);
}
bool bit(const std::vector<std::uint64_t>& bits, std::size_t at) { return (bits[at >> 6] >> (at & 63)) & 1; }

std::size_t pair_of(unsigned char first, unsigned char second) { return std::size_t{first} << 8 | second; }

std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A hash of the first `length` bytes (4 or 8), different for each length.
std::uint64_t key_hash(const char* p, std::size_t length) {
  std::uint64_t h;
  if (length == 4) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    h = v * 0x9E3779B97F4A7C15u;
  } else {
    h = (load64(p) ^ 0x243F6A8885A308D3u) * 0xC2B2AE3D27D4EB4Fu;
  }
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93u;
  return h ^ (h >> 32);
}

// How many bytes a distance into a block of n bytes takes.
unsigned width_for(std::size_t n) {
  if (n <= 0x10000) return 2;
  if (n <= 0x1000000) return 3;
  return 4;
}

template <unsigned Width>
std::size_t load_entry(const unsigned char* entries, std::size_t i) {
  const unsigned char* p = entries + i * Width;
  std::size_t value = 0;
  for (unsigned b = 0; b < Width; ++b) value |= std::size_t{p[b]} << (8 * b);
  return value;
}

void store_entry(unsigned char* entries, std::size_t i, unsigned width, std::size_t value) {
  unsigned char* p = entries + i * width;
  for (unsigned b = 0; b < width; ++b) p[b] = static_cast<unsigned char>(value >> (8 * b));
}

// The word of the filter a hash lands in, and the two bits it sets there.
std::size_t filter_word(std::uint64_t h, std::size_t words) {
  return static_cast<std::size_t>(((h >> 32) * static_cast<std::uint64_t>(words)) >> 32);
}
std::uint64_t filter_bits(std::uint64_t h) {
  return (std::uint64_t{1} << (h & 63)) | (std::uint64_t{1} << ((h >> 6) & 63));
}

}  // namespace

SubstringIndex::SubstringIndex(std::string_view text, Shape shape) : shape_(shape) {
  shape_.tail_bytes = std::max<std::size_t>(shape_.tail_bytes, 1);
  shape_.blocks_per_level = std::max<std::size_t>(shape_.blocks_per_level, 2);
  reset(text);
}

void SubstringIndex::reset(std::string_view text) {
  std::string().swap(text_);
  std::vector<std::uint64_t>().swap(starts_);
  in_pair_ = false;
  frozen_ = 0;
  tail_.reset();
  blocks_.clear();
  single_bytes_.assign(256 / 64, 0);
  byte_pairs_.assign(65536 / 64, 0);
  std::vector<std::uint64_t>().swap(filter_);
  filter_sized_for_ = 0;
  append(text);
}

std::string SubstringIndex::take_text() {
  std::string taken = std::move(text_);
  reset();
  return taken;
}

void SubstringIndex::append(std::string_view piece) {
  if (piece.size() > std::numeric_limits<std::uint32_t>::max() - 1 - text_.size()) {
    throw std::length_error("text too long for the substring index");
  }
  while (!piece.empty()) {
    const std::size_t held = text_.size() - frozen_;
    const std::size_t room = held < shape_.tail_bytes ? shape_.tail_bytes - held : 1;
    const std::size_t take = std::min(room, piece.size());
    append_to_tail(piece.substr(0, take));
    piece.remove_prefix(take);
    if (text_.size() - frozen_ >= shape_.tail_bytes) freeze();
  }
}

void SubstringIndex::append_to_tail(std::string_view piece) {
  const std::size_t from = text_.size();
  text_ += piece;
  starts_.resize((text_.size() + 63) / 64, 0);
  for (std::size_t at = from; at < text_.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (at > 0 && starts_character(at - 1)) {
      set_bit(byte_pairs_, pair_of(static_cast<unsigned char>(text_[at - 1]), byte));
    }
    if (!in_pair_) {
      set_bit(starts_, at);
      set_bit(single_bytes_, byte);
    }
    in_pair_ = !in_pair_ && is_lead(byte);
  }
  tail_.append(piece);
}

void SubstringIndex::freeze() {
  // Up to the last character start, so that the automaton begins on one.
  const std::size_t until = in_pair_ ? text_.size() - 1 : text_.size();
  if (until <= frozen_) return;
  blocks_.push_back(sorted_block(frozen_, until, 0));
  const std::size_t from = frozen_;
  frozen_ = until;
  tail_.reset(std::string_view(text_).substr(frozen_));

  // A full level of blocks becomes one block of the next. The smallest blocks cost 2 bytes a start rather
  // than 3, so twice as many of them wait before they merge.
  for (;;) {
    const unsigned level = blocks_.back().level;
    const std::size_t n = level == 0 ? 2 * shape_.blocks_per_level : shape_.blocks_per_level;
    if (blocks_.size() < n) break;
    const std::size_t first = blocks_.size() - n;
    if (blocks_[first].level != level) break;
    const std::size_t begin = blocks_[first].begin;
    const std::size_t end = blocks_.back().end;
    blocks_.resize(first);  // their memory goes before the merged block takes its own
    blocks_.push_back(sorted_block(begin, end, level + 1));
  }

  // After the merging, whose sorting needs room for a while, rather than beside it.
  if (frozen_ >= 2 * filter_sized_for_) {
    regrow_filter();
  } else {
    add_keys(from, frozen_);
  }
}

SubstringIndex::Block SubstringIndex::sorted_block(std::size_t begin, std::size_t end, unsigned level) const {
  const std::size_t n = end - begin;
  auto* sorted = static_cast<std::uint32_t*>(std::malloc((n + 1) * sizeof(std::uint32_t)));
  if (sorted == nullptr) throw std::bad_alloc();
  Block block;
  block.starts.reset(reinterpret_cast<unsigned char*>(sorted));
  block.begin = begin;
  block.end = end;
  block.level = level;
  block.width = width_for(n);
  sort_suffixes(std::string_view(text_).substr(begin, n), sorted);
  // Only a character start can begin a match. Each entry is packed over the room of those already read: the
  // k-th kept one ends at byte (k + 1) x width, never past the 4 x (k + 1) where the next one to read begins.
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = sorted[i];
    if (starts_character(begin + at)) store_entry(block.starts.get(), count++, block.width, at);
  }
  block.count = count;
  const std::size_t bytes = std::max<std::size_t>(count * block.width, 1);
  if (bytes < (n + 1) * sizeof(std::uint32_t)) {
    if (void* smaller = std::realloc(block.starts.get(), bytes)) {
      (void)block.starts.release();
      block.starts.reset(static_cast<unsigned char*>(smaller));
    }
  }
  return block;
}

void SubstringIndex::add_keys(std::size_t from, std::size_t to) {
  // Every key whose last byte lies in [from, to). The filter is far larger than the caches, so each key is
  // a miss; the words are asked for a few keys ahead, so that the misses overlap.
  constexpr std::size_t kAhead = 16;
  struct Pending {
    std::size_t word;
    std::uint64_t bits;
  };
  Pending pending[kAhead];
  std::size_t queued = 0;
  const std::size_t words = filter_.size();
  for (const std::size_t length : kKeyLengths) {
    const std::size_t first = from >= length ? from - length + 1 : 0;
    for (std::size_t at = first; at + length <= to; ++at) {
      if (!starts_character(at)) continue;
      const std::uint64_t h = key_hash(text_.data() + at, length);
      Pending& slot = pending[queued++ % kAhead];
      if (queued > kAhead) filter_[slot.word] |= slot.bits;
      slot = {filter_word(h, words), filter_bits(h)};
      __builtin_prefetch(&filter_[slot.word], 1);
    }
  }
  for (std::size_t i = queued > kAhead ? queued - kAhead : 0; i < queued; ++i) {
    filter_[pending[i % kAhead].word] |= pending[i % kAhead].bits;
  }
}

void SubstringIndex::regrow_filter() {
  filter_sized_for_ = frozen_;
  // Every key is added again, so the old filter goes before the new one takes its room.
  std::vector<std::uint64_t>().swap(filter_);
  filter_.assign(std::max<std::size_t>(frozen_ * kFilterBitsPerByte / 64, 64), 0);
  add_keys(0, frozen_);
}

bool SubstringIndex::filter_may_hold(std::string_view word) const {
  std::size_t length = 0;
  for (const std::size_t l : kKeyLengths) {
    if (l <= word.size()) length = l;
  }
  if (length == 0) return true;
  const std::uint64_t h = key_hash(word.data(), length);
  const std::uint64_t bits = filter_bits(h);
  return (filter_[filter_word(h, filter_.size())] & bits) == bits;
}

bool SubstringIndex::contains(std::string_view word) const {
  if (word.empty()) return !text_.empty();
  if (word.size() > text_.size()) return false;
  const auto first = static_cast<unsigned char>(word[0]);
  if (word.size() == 1) return bit(single_bytes_, first);
  const bool pair_held = bit(byte_pairs_, pair_of(first, static_cast<unsigned char>(word[1])));
  if (word.size() == 2 || !pair_held) return pair_held;
  if (tail_.contains(word)) return true;
  if (frozen_ == 0) return false;
  if (found_across(frozen_, word)) return true;
  if (!filter_may_hold(word)) return false;
  for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
    if (found_in(*block, word)) return true;
    if (block->begin > 0 && found_across(block->begin, word)) return true;
  }
  return false;
}

bool SubstringIndex::found_across(std::size_t at, std::string_view word) const {
  const std::size_t first = at >= word.size() - 1 ? at - (word.size() - 1) : 0;
  const std::size_t last = std::min(at, text_.size() - word.size() + 1);  // past the last start
  for (std::size_t start = first; start < last; ++start) {
    if (text_[start] == word[0] && starts_character(start) &&
        std::memcmp(text_.data() + start, word.data(), word.size()) == 0) {
      return true;
    }
  }
  return false;
}

bool SubstringIndex::found_in(const Block& block, std::string_view word) const {
  switch (block.width) {
    case 2:
      return found_in_width<2>(block, word);
    case 3:
      return found_in_width<3>(block, word);
    default:
      return found_in_width<4>(block, word);
  }
}

template <unsigned Width>
bool SubstringIndex::found_in_width(const Block& block, std::string_view word) const {
  // The first start whose bytes up to the block's end are not below the word, then whether it begins so.
  const char* text = text_.data() + block.begin;
  const std::size_t length_of_block = block.end - block.begin;
  const unsigned char* entries = block.starts.get();
  std::size_t low = 0;
  std::size_t high = block.count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t at = load_entry<Width>(entries, middle);
    const std::size_t length = length_of_block - at;
    const int order = std::memcmp(text + at, word.data(), std::min(length, word.size()));
    if (order < 0 || (order == 0 && length < word.size())) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == block.count) return false;
  const std::size_t at = load_entry<Width>(entries, low);
  return length_of_block - at >= word.size() && std::memcmp(text + at, word.data(), word.size()) == 0;
}

std::size_t SubstringIndex::memory_bytes() const {
  std::size_t bytes =
      text_.size() + starts_.capacity() * sizeof(std::uint64_t) +
      (single_bytes_.capacity() + byte_pairs_.capacity() + filter_.capacity()) * sizeof(std::uint64_t) +
      blocks_.capacity() * sizeof(Block) + tail_.memory_bytes();
  for (const Block& block : blocks_) bytes += std::max<std::size_t>(block.count * block.width, 1);
  return bytes;
}

}  // namespace lexomir
