#include <windows.h>
// In this order: minizip's Win32 functions need the types of windows.h and of unzip.h.
#include <minizip/unzip.h>
// (after unzip.h)
#include <minizip/iowin32.h>

#include <string>

#include "workbook/zip_file.h"

namespace lexomir {

void* open_zip_for_reading(const std::string& path) {
  if (path.empty()) return nullptr;
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                       static_cast<int>(path.size()), nullptr, 0);
  if (size <= 0) return nullptr;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                      size);
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  return unzOpen2_64(wide.c_str(), &functions);
}

}  // namespace lexomir
