#pragma once
// The window's controls hold UTF-16; the methods speak GBK, and the captions are kept in UTF-8.
#include <string>
#include <string_view>

#include "text/text.h"

namespace lexomir::win32 {

std::wstring from_gbk(std::string_view gbk);
Text to_gbk(std::wstring_view wide);
std::wstring from_utf8(std::string_view utf8);
// Paths and the batch window's texts travel as UTF-8.
std::string to_utf8(std::wstring_view wide);

}  // namespace lexomir::win32
