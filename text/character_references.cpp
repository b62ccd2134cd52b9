#include "text/character_references.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/codepage/codepage.h"

namespace lexomir {
namespace {

struct NamedReference {
  std::string_view name;
  char32_t first;
  char32_t second;
};

constexpr NamedReference kNamedReferences[] = {
#include "text/html_references_table.inc"
};

// HTML reads the numbers 0x80 to 0x9F as the characters windows-1252 puts there; 0 where it leaves the
// number as it is.
constexpr std::array<char16_t, 32> kC1AsWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::size_t kLongestName = 32;  // "CounterClockwiseContourIntegral" is the longest, at 31
constexpr std::size_t kMostDigits = 8;    // enough for any character, few enough not to overflow

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

void append_utf16(char32_t point, std::u16string& out) {
  if (point < 0x10000) {
    out += static_cast<char16_t>(point);
  } else {
    point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (point >> 10));
    out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
  }
}

// The GBK bytes of one or two characters, or nothing when GBK cannot hold each of them.
std::optional<std::string> in_gbk(char32_t first, char32_t second) {
  std::string out;
  for (const char32_t point : {first, second}) {
    if (point == 0) continue;
    std::u16string wide;
    append_utf16(point, wide);
    // Stopping at what it cannot hold leaves the output empty, which tells it apart from a real "?".
    const std::string bytes = platform::wide_to_multibyte(platform::kGbk, wide, platform::Unmappable::kStop);
    if (bytes.empty()) return std::nullopt;
    out += bytes;
  }
  return out;
}

// The character a numeric reference names, or 0 when it names none.
char32_t numeric_character(std::uint32_t number) {
  if (number >= 0x80 && number <= 0x9F) return kC1AsWindows1252[number - 0x80];
  if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) return 0;
  return number;
}

// What the reference that starts at text[at] ('&') stands for, and how many bytes it takes.
std::optional<std::string> decode_one(std::string_view text, std::size_t at, std::size_t& length) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digits_start = i;
    std::uint32_t number = 0;
    while (i < text.size() && (hex ? is_hex_digit(text[i]) : is_digit(text[i]))) {
      if (i - digits_start == kMostDigits) return std::nullopt;
      number =
          number * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? hex_value(text[i]) : text[i] - '0');
      ++i;
    }
    if (i == digits_start || i >= text.size() || text[i] != ';') return std::nullopt;
    const char32_t point = numeric_character(number);
    if (point == 0) return std::nullopt;
    length = i + 1 - at;
    return in_gbk(point, 0);
  }
  const std::size_t name_start = i;
  while (i < text.size() && is_alnum(text[i]) && i - name_start <= kLongestName) ++i;
  if (i == name_start || i >= text.size() || text[i] != ';') return std::nullopt;
  const std::string_view name = text.substr(name_start, i - name_start);
  const auto* end = std::end(kNamedReferences);
  const auto* found =
      std::lower_bound(std::begin(kNamedReferences), end, name,
                       [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
  if (found == end || found->name != name) return std::nullopt;
  length = i + 1 - at;
  return in_gbk(found->first, found->second);
}

}  // namespace

Text decode_character_references(const Text& gbk) {
  if (gbk.find('&') == Text::npos) return gbk;
  const std::string_view text(gbk);
  Text out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // A two-byte character: its second byte may look like a letter, never like '&'.
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    std::size_t length = 0;
    if (byte == '&') {
      if (std::optional<std::string> decoded = decode_one(text, i, length)) {
        out += *decoded;
        i += length;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

}  // namespace lexomir
