#include "app_win32/wide_text.h"

#include <windows.h>

namespace lexomir::win32 {
namespace {

constexpr UINT kGbk = 936;

std::wstring to_wide(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::wstring from_gbk(std::string_view gbk) { return to_wide(kGbk, gbk); }

std::wstring from_utf8(std::string_view utf8) { return to_wide(CP_UTF8, utf8); }

Text to_gbk(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  Text bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                      nullptr);
  return bytes;
}

std::size_t gbk_length(std::wstring_view wide) {
  if (wide.empty()) return 0;
  return static_cast<std::size_t>(
      WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr));
}

}  // namespace lexomir::win32
