/*
 * Tells whether bytes are well-formed UTF-8 or GBK, and turns GBK into UTF-8 through the
 * platform's code page 936 tables.
 */
#include "cli/encoding.h"

#include "platform/codepage/codepage.h"

namespace lexomir {

namespace {

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (in_range(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (in_range(lead, 0xE0, 0xEF)) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (in_range(lead, 0xF0, 0xF4)) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // A sequence cut off at the end of the input is invalid.
    if (bytes.size() - i < length) return false;
    if (!in_range(static_cast<unsigned char>(bytes[i + 1]), low, high)) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!in_range(static_cast<unsigned char>(bytes[i + k]), 0x80, 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

bool is_valid_gbk(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // 0x80 counts as a single byte here, alongside ASCII.
    if (lead <= 0x80) {
      ++i;
      continue;
    }
    // Any lead from 0x81 to 0xFE is accepted. Only the trail is range-checked, so 0x7F and 0xFF
    // are refused as trails.
    if (lead == 0xFF || i + 1 == bytes.size()) return false;
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    if (!in_range(trail, 0x40, 0x7E) && !in_range(trail, 0x80, 0xFE)) return false;
    i += 2;
  }
  return true;
}

std::string gbk_to_utf8(const Text& gbk) {
  if (gbk.empty()) return {};
  // The same code page 936 as the rest of the program; its decoder never fails, it substitutes.
  const platform::WideChars wide = platform::multibyte_to_wide(platform::kGbk, gbk);
  return platform::wide_to_multibyte(platform::kUtf8, platform::view_of(wide));
}

}  // namespace lexomir
