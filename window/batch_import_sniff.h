#pragma once
// Whether a file handed to the import is a list of titles at all. Users pick files by their look in a folder:
// an old .xls, a picture or a workbook renamed to .txt would otherwise come in as titles of garbage.
#include <optional>
#include <string>
#include <string_view>

namespace lexomir::ui {

// What the file looks like when its first bytes name a kind that is no text (an old Excel file, a zip, a
// picture, a PDF), as the message the window shows; nothing when it may be text. named_xlsx: the file's
// name ends in .xlsx, where a zip is what is expected.
std::optional<std::string> refusal_by_signature(std::string_view head, bool named_xlsx);

// Decoded text that no editor writes: NUL and the control characters other than tab, CR and LF; with
// decoded_from_other, also a replacement character (U+FFFD), which decoding UTF-16 or GBK leaves where the
// bytes were none of it (a UTF-8 file may hold one of its own).
bool looks_binary(std::string_view utf8, bool decoded_from_other);

// Bytes without a byte-order mark that were taken for UTF-16 because they hold a zero byte: real UTF-16 has
// an even length and every line-feed byte is half of a line-feed unit; binary data with a NUL rarely does.
bool plausible_utf16(std::string_view bytes, bool big_endian);

inline constexpr char kNotText[] = "这不是文本文件";

}  // namespace lexomir::ui
