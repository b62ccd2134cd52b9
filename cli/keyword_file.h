#pragma once
// The file of target keywords given with --keywords: one a line, in the terminal's encoding.
#include <optional>
#include <string>

#include "batch/encoding.h"
#include "text/text.h"

namespace lexomir {

// The keywords in GBK, blanks trimmed, blank lines and repeats dropped; nothing, with error naming the file
// and what is wrong, when it cannot be read, is not text in the encoding, or holds no keyword.
std::optional<TextArray> read_keyword_file(const std::string& path, TerminalEncoding encoding,
                                           std::string& error);

}  // namespace lexomir
