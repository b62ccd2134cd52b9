/*
 * Converts text between the controls' UTF-16 and byte strings: GBK goes through the platform code
 * page converter both ways, and UTF-8 goes through the Windows conversion calls.
 */
#include "app_win32/wide_text.h"

#include <windows.h>

#include "platform/codepage/codepage.h"

namespace lexomir::win32 {
namespace {

std::wstring to_wide(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return {};
  // The first call gets no buffer and only counts the UTF-16 units needed. The second call fills a
  // string of exactly that size.
  const int length =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return wide;
}

}  // namespace

// GBK goes through the code page layer, which reads and writes it alike on every build; the controls' UTF-16
// is wchar_t here.
std::wstring from_gbk(std::string_view gbk) {
  platform::WideChars wide;
  platform::CodePageConverter(platform::kGbk).to_wide(gbk, wide);
  // The converter's wide characters are copied one by one into the std::wstring the controls take.
  return std::wstring(wide.begin(), wide.end());
}

std::wstring from_utf8(std::string_view utf8) { return to_wide(CP_UTF8, utf8); }

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  // Same two passes as to_wide: a first call with no buffer measures the bytes, a second fills
  // them.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                      nullptr);
  return utf8;
}

Text to_gbk(std::wstring_view wide) {
  Text bytes;
  platform::CodePageConverter(platform::kGbk)
      .from_wide(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()), bytes);
  return bytes;
}

}  // namespace lexomir::win32
