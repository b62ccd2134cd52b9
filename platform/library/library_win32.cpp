#include <windows.h>

#include <string>

#include "platform/library/library.h"

namespace lexomir::platform {
namespace {

std::wstring wide_of(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

}  // namespace

Library Library::load(const std::string& path) {
  Library library;
  const std::wstring wide = wide_of(path);
  if (wide.empty()) return library;
  std::wstring file = wide;
  if (wide.find_first_of(L"\\/:") == std::wstring::npos) {
    // A bare name is looked for in the system folder alone, by its full path there: the classic search
    // would also take the current folder and PATH, and a bare name would also match any library of that
    // name the process has loaded already.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return library;
    file = std::wstring(system, length) + L"\\" + wide;
  }
  // A full path loads that file, its own dependencies looked for beside it.
  library.handle_ = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return library;
}

void* Library::entry(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

std::string ansi_path(const std::string& utf8_path) {
  const std::wstring wide = wide_of(utf8_path);
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace lexomir::platform
