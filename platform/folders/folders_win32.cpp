/*
 * Answers the folder questions on Windows, where each folder comes from a system call as a wide
 * path and leaves as UTF-8 through utf8_of, with an empty string standing for unknown. The
 * temporary folder that GetTempPathW reports is taken as the user's own, so private_folder_in
 * hands its argument back unchanged.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/folders/folders.h"

namespace lexomir::platform {
namespace {

// Measures first with a null buffer and then converts into a string of that size; an empty input
// returns early, since a zero length makes the call fail.
std::string utf8_of(const wchar_t* wide, std::size_t size) {
  if (size == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), out.data(), n, nullptr, nullptr);
  return out;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string documents_folder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path)) &&
      path != nullptr) {
    folder = utf8_of(path, wcslen(path));
  }
  CoTaskMemFree(path);  // set even when the call fails, and null is allowed
  return folder;
}

std::string program_folder() {
  std::wstring buffer(MAX_PATH, L'\0');
  // A result as long as the buffer means the path was cut short, so the buffer doubles (260, 520,
  // …) until it fits or has reached 32768.
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
  // With no separator there is no folder; "C:\prog.exe" gives "C:".
  const std::size_t slash = buffer.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::string() : utf8_of(buffer.data(), slash);
}

std::string user_temp_folder() {
  wchar_t buffer[MAX_PATH + 1];
  // A length above MAX_PATH means the path did not fit, so nothing is returned.
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return length > 0 && length <= MAX_PATH ? utf8_of(buffer, length) : std::string();
}

std::string path_in(const std::string& folder, const std::string& name) {
  if (folder.empty() || is_separator(folder.back())) return folder + name;
  return folder + "\\" + name;
}

// Only checks that the path is a folder and not a reparse point.
bool is_private_folder(const std::string& path) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string private_folder_in(const std::string& shared_dir) { return shared_dir; }

}  // namespace lexomir::platform
