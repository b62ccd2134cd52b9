/*
 * Tells a file's encoding from its bytes and turns its text into UTF-8. guess_file_encoding tries,
 * in order, a byte-order mark, zero bytes, is_valid_utf8 and then is_valid_gbk; file_text_as_utf8
 * takes the encoding it returns, drops the mark and converts, through utf16_to_utf8 for either
 * byte order or gbk_to_utf8 for GBK.
 */
#include "text/file_encoding.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/gbk_pairs.h"
#include "text/codepage.h"

namespace lexomir {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Bytes pair into units in the given order: 41 00 gives 0x0041 little-endian but 0x4100
// big-endian.
std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(little_endian ? first | second << 8 : first << 8 | second));
  }
  // A stray odd byte at the end is no character: it becomes the replacement character, not silence.
  if (bytes.size() % 2 != 0) units.push_back(u'\uFFFD');
  return platform::wide_to_multibyte(platform::kUtf8, units);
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
    // The length is checked before any continuation byte is read, so a sequence cut off at the end
    // is refused rather than read past.
    if (bytes.size() - i < length) return false;
    // Only the second byte has the narrowed range: E0 9F 80 fails because 9F is below A0.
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
    // 0x80 passes as a single byte here, so only 81 and above must begin a pair.
    if (lead <= 0x80) {
      ++i;
      continue;
    }
    // A lead in the very last byte has no partner and fails.
    if (i + 1 == bytes.size() || !platform::takes_pair(lead, static_cast<unsigned char>(bytes[i + 1])))
      return false;
    i += 2;
  }
  return true;
}

FileEncoding guess_file_encoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) return FileEncoding::kUtf8WithBom;
  if (bytes.starts_with(kUtf16LeBom)) return FileEncoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeBom)) return FileEncoding::kUtf16Be;
  std::size_t zeros_at_even = 0;
  std::size_t zeros_at_odd = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Offsets are counted from the first byte of the whole input, so the pairs line up with the
    // units a mark-less UTF-16 file would have.
    if (bytes[i] == '\0') ++(i % 2 == 0 ? zeros_at_even : zeros_at_odd);
  }
  // Little-endian ASCII puts the zero second in each pair: "A\n" is 41 00 0A 00, zeros at offsets
  // 1 and 3. A tie goes to little-endian.
  if (zeros_at_even + zeros_at_odd > 0)
    return zeros_at_odd >= zeros_at_even ? FileEncoding::kUtf16Le : FileEncoding::kUtf16Be;
  if (is_valid_utf8(bytes)) return FileEncoding::kUtf8;
  if (is_valid_gbk(bytes)) return FileEncoding::kGbk;
  return FileEncoding::kUnknown;
}

std::string_view file_encoding_name(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf8:
      return "UTF-8";
    case FileEncoding::kUtf8WithBom:
      return "UTF-8 with BOM";
    case FileEncoding::kUtf16Le:
      return "UTF-16LE";
    case FileEncoding::kUtf16Be:
      return "UTF-16BE";
    case FileEncoding::kGbk:
      return "GBK";
    case FileEncoding::kUnknown:
      break;
  }
  return "unknown";
}

std::optional<std::string> file_text_as_utf8(std::string_view bytes, FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf8:
      return std::string(bytes);
    case FileEncoding::kUtf8WithBom:
      return std::string(bytes.substr(kUtf8Bom.size()));
    case FileEncoding::kUtf16Le:
    case FileEncoding::kUtf16Be: {
      const bool little = encoding == FileEncoding::kUtf16Le;
      const std::string_view bom = little ? kUtf16LeBom : kUtf16BeBom;
      // The mark is dropped only when present, since the encoding may have come from zero bytes
      // alone.
      return utf16_to_utf8(bytes.starts_with(bom) ? bytes.substr(bom.size()) : bytes, little);
    }
    case FileEncoding::kGbk:
      return gbk_to_utf8(bytes);
    case FileEncoding::kUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace lexomir
