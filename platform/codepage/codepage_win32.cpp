// The code pages over the system's own converters, MultiByteToWideChar and WideCharToMultiByte, with GBK
// read and written through the tables generated at build time, as on Linux: Wine's decoder of code page 936
// takes a lead byte and any byte after it as one character ("\x81 " becomes one "?"), where Windows and
// the tables keep the second byte, and the program's results must not depend on which one runs it. The
// mapping of traditional to simplified characters comes from a generated table too, since the system's
// LCMapStringEx cannot be relied on for it everywhere (Wine leaves the characters as they are).
#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "platform/codepage/codepage.h"
#include "platform/codepage/gbk_codec.h"
#include "platform/codepage/gbk_pairs.h"
#include "platform/codepage/simplified_table.h"

namespace lexomir::platform {
namespace {

// The program's ANSI code page is GBK whatever the system's is.
unsigned system_code_page(int code_page) {
  switch (code_page) {
    case kAnsi:
    case kGbk:
      return 936;
    case kBig5:
      return 950;
    case kUtf8:
      return CP_UTF8;
    default:
      return 0;
  }
}

// The system converters take int lengths; a text longer than that goes through in pieces that end on a
// character's boundary.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// How many bytes the character at the start of bytes takes in the code page, as the decoder reads it.
std::size_t character_length(unsigned code_page, std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (code_page == CP_UTF8) {
    const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    std::size_t taken = 1;
    while (taken < length && taken < bytes.size() &&
           (static_cast<unsigned char>(bytes[taken]) & 0xC0) == 0x80)
      ++taken;
    return taken;
  }
  if (code_page == 936)
    return bytes.size() >= 2 && takes_pair(lead, static_cast<unsigned char>(bytes[1])) ? 2 : 1;
  return bytes.size() >= 2 && IsDBCSLeadByteEx(code_page, lead) ? 2 : 1;
}

}  // namespace

struct CodePageConverter::State {
  unsigned code_page = 0;
  bool gbk = false;
};

CodePageConverter::CodePageConverter(int code_page) : state_(std::make_unique<State>()) {
  const unsigned system = system_code_page(code_page);
  if (system != 0 && IsValidCodePage(system)) state_->code_page = system;
  state_->gbk = system == 936;
}

CodePageConverter::~CodePageConverter() = default;

bool CodePageConverter::valid() const { return state_->code_page != 0; }

void CodePageConverter::to_wide(std::string_view bytes, WideChars& out) {
  if (state_->gbk) {
    decode_gbk(kGbkDecodeTable, bytes, out);
    return;
  }
  const unsigned code_page = state_->code_page;
  while (code_page != 0 && !bytes.empty()) {
    std::size_t take = std::min(bytes.size(), kPiece);
    if (take < bytes.size()) {
      std::size_t at = 0;
      while (at < take) at += character_length(code_page, bytes.substr(at));
      take = at;
    }
    // Every unit consumes at least one byte, except the two of a supplementary character, which come
    // from four UTF-8 bytes: one unit per byte is room enough.
    const std::size_t start = out.size();
    out.resize(start + take);
    const int written =
        MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(take),
                            reinterpret_cast<wchar_t*>(out.data() + start), static_cast<int>(take));
    out.resize(start + static_cast<std::size_t>(std::max(written, 0)));
    bytes.remove_prefix(take);
  }
}

std::size_t CodePageConverter::byte_offset_of_unit(std::string_view bytes, std::size_t unit) {
  const unsigned code_page = state_->code_page;
  if (code_page == 0) return bytes.size();
  std::size_t at = 0;
  std::size_t units = 0;
  while (at < bytes.size() && units < unit) {
    const std::size_t length = character_length(code_page, bytes.substr(at));
    // Only a four-byte UTF-8 character gives two units.
    units += code_page == CP_UTF8 && length == 4 ? 2 : 1;
    at += length;
  }
  return units > unit ? at - 4 : at;
}

void CodePageConverter::from_wide(std::u16string_view wide, std::string& out, Unmappable unmappable) {
  const unsigned code_page = state_->code_page;
  if (code_page == 0 || wide.empty()) return;
  if (state_->gbk && encode_gbk(kGbkEncodeTable, wide, out)) return;
  // The system's best fit would write a look-alike where the code page has no such character; the other
  // builds write the default character, so this one does too.
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const auto convert = [&](std::u16string_view piece, BOOL* used_default) {
    const auto* source = reinterpret_cast<const wchar_t*>(piece.data());
    const int length = static_cast<int>(piece.size());
    const int needed = WideCharToMultiByte(code_page, flags, source, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    const int written =
        WideCharToMultiByte(code_page, flags, source, length, bytes.data(), needed, nullptr, used_default);
    bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
    return bytes;
  };
  if (unmappable == Unmappable::kSubstitute || code_page == CP_UTF8) {
    for (std::size_t at = 0; at < wide.size();) {
      std::size_t take = std::min(wide.size() - at, kPiece);
      // A piece never ends between the two units of a pair.
      if (at + take < wide.size() && wide[at + take - 1] >= 0xD800 && wide[at + take - 1] <= 0xDBFF) --take;
      out += convert(wide.substr(at, take), nullptr);
      at += take;
    }
    return;
  }
  BOOL used_default = FALSE;
  std::string whole = convert(wide, &used_default);
  if (!used_default) {
    out += whole;
    return;
  }
  // Output ends just before the first character the code page cannot hold.
  for (std::size_t at = 0; at < wide.size();) {
    const bool pair = at + 1 < wide.size() && wide[at] >= 0xD800 && wide[at] <= 0xDBFF &&
                      wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF;
    const std::size_t length = pair ? 2 : 1;
    BOOL used = FALSE;
    std::string bytes = convert(wide.substr(at, length), &used);
    if (used || bytes.empty()) return;
    out += bytes;
    at += length;
  }
}

WideChars multibyte_to_wide(int code_page, std::string_view bytes) {
  WideChars out;
  CodePageConverter(code_page).to_wide(bytes, out);
  return out;
}

std::string wide_to_multibyte(int code_page, std::u16string_view wide, Unmappable unmappable) {
  std::string out;
  CodePageConverter(code_page).from_wide(wide, out, unmappable);
  return out;
}

std::string map_simplified_chinese(std::string_view gbk) {
  std::string out(gbk);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const auto lead = static_cast<unsigned char>(out[i]);
    if (lead < 0x80) continue;
    const auto code = static_cast<std::uint16_t>(lead * 256 + static_cast<unsigned char>(out[i + 1]));
    const auto found =
        std::lower_bound(kSimplifiedTable.begin(), kSimplifiedTable.end(), code,
                         [](const SimplifiedPair& pair, std::uint16_t c) { return pair.traditional < c; });
    if (found != kSimplifiedTable.end() && found->traditional == code) {
      out[i] = static_cast<char>(found->simplified >> 8);
      out[i + 1] = static_cast<char>(found->simplified & 0xFF);
    }
    ++i;
  }
  return out;
}

}  // namespace lexomir::platform
