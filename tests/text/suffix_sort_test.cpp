#include "text/suffix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace lexomir {
namespace {

// Against a plain sort, on texts whose suffixes share long beginnings: runs of one byte, repeats of a
// short period, bytes on both sides of 0x80.
TEST(SortSuffixes, OrdersAsAPlainSortDoes) {
  std::mt19937 random(936);
  std::vector<std::string> texts = {
      "", "a", "banana", std::string(300, 'a'), "\xB0\xA1\xB0\xA1\xB0", "\xFF\x01\xFF"};
  for (int i = 0; i < 200; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 400);
    const int period = 1 + static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) {
      text += random() % 5 == 0 ? static_cast<char>(1 + random() % 255) : "ab\x80\xFF"[(k % period) % 4];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    std::vector<std::uint32_t> sorted(text.size() + 1);
    sort_suffixes(text, sorted.data());
    sorted.pop_back();
    std::vector<std::uint32_t> expected(text.size());
    std::iota(expected.begin(), expected.end(), 0u);
    const std::string_view view = text;
    std::sort(expected.begin(), expected.end(),
              [&](std::uint32_t a, std::uint32_t b) { return view.substr(a) < view.substr(b); });
    ASSERT_EQ(sorted, expected) << text.size() << " bytes";
  }
}

}  // namespace
}  // namespace lexomir
