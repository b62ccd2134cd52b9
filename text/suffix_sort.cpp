#include "text/suffix_sort.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lexomir {

namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

// The text's bytes, each one higher, then a 0 that ends it and sorts below every byte.
struct Bytes {
  const unsigned char* bytes;
  std::size_t size;  // with the end
  std::uint32_t operator[](std::size_t i) const { return i + 1 < size ? bytes[i] + 1u : 0u; }
};

// The names of a shorter text, built inside the answer's own room.
struct Names {
  const std::uint32_t* names;
  std::uint32_t operator[](std::size_t i) const { return names[i]; }
};

// Whether each position starts an S-suffix (smaller than the suffix after it), a bit a position.
class Types {
 public:
  explicit Types(std::size_t n) : bits_((n + 63) / 64, 0) {}
  bool s(std::size_t i) const { return (bits_[i >> 6] >> (i & 63)) & 1; }
  void set_s(std::size_t i) { bits_[i >> 6] |= std::uint64_t{1} << (i & 63); }
  // The leftmost of a run of S-suffixes.
  bool lms(std::size_t i) const { return i > 0 && s(i) && !s(i - 1); }

 private:
  std::vector<std::uint64_t> bits_;
};

// How many of each symbol the text holds, counted once for the several times the buckets are laid out.
template <typename Text>
std::vector<std::uint32_t> symbol_counts(const Text& text, std::size_t n, std::uint32_t top) {
  std::vector<std::uint32_t> counts(std::size_t{top} + 1, 0);
  for (std::size_t i = 0; i < n; ++i) ++counts[text[i]];
  return counts;
}

void bucket_edges(const std::vector<std::uint32_t>& counts, std::vector<std::uint32_t>& edges, bool ends) {
  std::uint32_t sum = 0;
  for (std::size_t c = 0; c < counts.size(); ++c) {
    sum += counts[c];
    edges[c] = ends ? sum : sum - counts[c];
  }
}

template <typename Text>
void induce(const Text& text, std::uint32_t* sa, std::size_t n, const Types& types,
            const std::vector<std::uint32_t>& counts, std::vector<std::uint32_t>& edges) {
  bucket_edges(counts, edges, false);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t j = sa[i];
    if (j != kEmpty && j > 0 && !types.s(j - 1)) sa[edges[text[j - 1]]++] = j - 1;
  }
  bucket_edges(counts, edges, true);
  for (std::size_t i = n; i-- > 0;) {
    const std::uint32_t j = sa[i];
    if (j != kEmpty && j > 0 && types.s(j - 1)) sa[--edges[text[j - 1]]] = j - 1;
  }
}

// text[n - 1] is the only 0; every symbol is at most top.
template <typename Text>
void sort(const Text& text, std::uint32_t* sa, std::size_t n, std::uint32_t top) {
  Types types(n);
  types.set_s(n - 1);
  for (std::size_t i = n - 1; i-- > 0;) {
    if (text[i] < text[i + 1] || (text[i] == text[i + 1] && types.s(i + 1))) types.set_s(i);
  }
  const std::vector<std::uint32_t> counts = symbol_counts(text, n, top);
  std::vector<std::uint32_t> edges(counts.size());

  // The LMS suffixes at the ends of their buckets; induced from them, the LMS substrings come out sorted.
  bucket_edges(counts, edges, true);
  std::fill(sa, sa + n, kEmpty);
  for (std::size_t i = 1; i < n; ++i) {
    if (types.lms(i)) sa[--edges[text[i]]] = static_cast<std::uint32_t>(i);
  }
  induce(text, sa, n, types, counts, edges);

  // Name each LMS substring by its rank, equal ones alike; the names in text order are the shorter text.
  std::size_t lms_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (types.lms(sa[i])) sa[lms_count++] = sa[i];
  }
  std::fill(sa + lms_count, sa + n, kEmpty);
  std::uint32_t names = 0;
  std::uint32_t previous = kEmpty;
  for (std::size_t i = 0; i < lms_count; ++i) {
    const std::uint32_t at = sa[i];
    bool differs = previous == kEmpty;
    for (std::size_t d = 0; !differs; ++d) {
      if (text[at + d] != text[previous + d] || types.s(at + d) != types.s(previous + d)) {
        differs = true;
      } else if (d > 0 && (types.lms(at + d) || types.lms(previous + d))) {
        break;
      }
    }
    if (differs) {
      ++names;
      previous = at;
    }
    sa[lms_count + at / 2] = names - 1;
  }
  for (std::size_t i = n, j = n; i-- > lms_count;) {
    if (sa[i] != kEmpty) sa[--j] = sa[i];
  }

  // Sort the LMS suffixes: by their names alone when all differ, else by sorting the shorter text.
  std::uint32_t* reduced_sa = sa;
  std::uint32_t* reduced = sa + n - lms_count;
  if (names < lms_count) {
    sort(Names{reduced}, reduced_sa, lms_count, names - 1);
  } else {
    for (std::size_t i = 0; i < lms_count; ++i) reduced_sa[reduced[i]] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    if (types.lms(i)) reduced[j++] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t i = 0; i < lms_count; ++i) reduced_sa[i] = reduced[reduced_sa[i]];
  std::fill(sa + lms_count, sa + n, kEmpty);

  // The sorted LMS suffixes at the ends of their buckets again, and everything induced from them.
  bucket_edges(counts, edges, true);
  for (std::size_t i = lms_count; i-- > 0;) {
    const std::uint32_t j = sa[i];
    sa[i] = kEmpty;
    sa[--edges[text[j]]] = j;
  }
  induce(text, sa, n, types, counts, edges);
}

}  // namespace

void sort_suffixes(std::string_view text, std::uint32_t* sorted) {
  if (text.empty()) return;
  const std::size_t n = text.size() + 1;
  sort(Bytes{reinterpret_cast<const unsigned char*>(text.data()), n}, sorted, n, 256);
  // The end sorts first; what follows it is the answer.
  for (std::size_t i = 1; i < n; ++i) sorted[i - 1] = sorted[i];
}

}  // namespace lexomir
