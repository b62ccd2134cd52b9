#pragma once
// The traditional -> simplified mapping of GBK text, generated from ICU's Traditional-Simplified transform
// when the program is built (tools/make_simplified_table.cpp), for the builds whose system has no such
// transform of its own to rely on.
#include <array>
#include <cstdint>
#include <span>

namespace lexomir::platform {

struct SimplifiedPair {
  std::uint16_t traditional;  // lead byte * 256 + second byte
  std::uint16_t simplified;
};

// Ascending by traditional code.
extern const std::span<const SimplifiedPair> kSimplifiedTable;

}  // namespace lexomir::platform
