#pragma once
// Which encoding a file of text was saved in, told from its bytes. Users' lists of titles come from Excel,
// WPS and Notepad: UTF-8 with or without a byte-order mark, UTF-16 (Excel's "Unicode text"), or GBK, the
// ANSI code page of a Chinese Windows.
#include <optional>
#include <string>
#include <string_view>

namespace lexomir {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);
// One-byte characters and the two-byte characters of code page 936; 80 stands alone (its euro sign).
bool is_valid_gbk(std::string_view bytes);

enum class FileEncoding { kUtf8, kUtf8WithBom, kUtf16Le, kUtf16Be, kGbk, kUnknown };

// A byte-order mark decides; without one, zero bytes mean UTF-16 (the line breaks of a list are 0A 00 or
// 00 0A), then valid UTF-8 (plain ASCII included), then valid GBK. Text that is valid both ways is UTF-8:
// real GBK Chinese almost never is.
FileEncoding guess_file_encoding(std::string_view bytes);

// "UTF-8", "UTF-8 with BOM", "UTF-16LE", "UTF-16BE", "GBK", "unknown".
std::string_view file_encoding_name(FileEncoding encoding);

// The file's text as UTF-8, byte-order mark taken off; what the encoding cannot hold becomes U+FFFD. Nothing
// for kUnknown.
std::optional<std::string> file_text_as_utf8(std::string_view bytes, FileEncoding encoding);

}  // namespace lexomir
