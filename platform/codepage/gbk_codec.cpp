// GBK through the tables generated from ICU (gbk_tables.h), the same on every build.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "platform/codepage/gbk_codec.h"
#include "platform/codepage/gbk_pairs.h"

namespace lexomir::platform {

// Every unit consumes at least one byte, so bytes.size() units are room enough.
void decode_gbk(const GbkDecodeTable& table, std::string_view bytes, WideChars& out) {
  const std::size_t start = out.size();
  out.resize(start + bytes.size());
  char16_t* target = out.data() + start;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Markup is mostly ASCII: widen a run of bytes at a time while none has its high bit set.
#if defined(__SSE2__)
    while (i + 16 <= n) {
      const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(bytes16) != 0) break;
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(bytes16, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 8), _mm_unpackhi_epi8(bytes16, zero));
      target += 16;
      i += 16;
    }
#endif
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      for (int k = 0; k < 8; ++k) target[k] = p[i + k];
      target += 8;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      *target++ = p[i++];
      continue;
    }
    // Text is mostly characters of two bytes in a row: decode them without going back to the ASCII test.
    // A pair steps by two whatever its bytes, and anything else leaves by a branch, so that finding the
    // next character never waits for the loads of this one.
    while (i + 1 < n && p[i] >= 0x80) {
      const std::size_t index = static_cast<std::size_t>(p[i] - 0x80) * 256 + p[i + 1];
      *target++ = table.unit[index];
      if (!takes_pair(p[i], p[i + 1])) {
        ++i;  // the second byte starts over as a character of its own
        continue;
      }
      i += 2;
    }
    if (i + 1 == n && p[i] >= 0x80) {
      *target++ = table.lone[p[i] - 0x80];
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(target - out.data()));
}

// Appends the GBK form of every unit and returns true, or returns false with out as it was when a unit is
// one the table does not hold, so that the caller converts the text with its own choice for such units.
bool encode_gbk(const GbkEncodeTable& table, std::u16string_view wide, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + wide.size() * 2);
  char* target = out.data() + start;
  for (const char16_t unit : wide) {
    if (unit < 0x80) {
      *target++ = static_cast<char>(unit);
      continue;
    }
    const std::uint16_t code = table.code[unit];
    if (code == 0) {
      out.resize(start);
      return false;
    }
    if (code >= 0x100) *target++ = static_cast<char>(code >> 8);
    *target++ = static_cast<char>(code & 0xFF);
  }
  out.resize(static_cast<std::size_t>(target - out.data()));
  return true;
}

}  // namespace lexomir::platform
