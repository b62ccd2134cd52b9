#pragma once
// The terminal's side of the code-page border: the core speaks GBK, the terminal UTF-8 unless told otherwise.
#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/file_encoding.h"
#include "text/text.h"

namespace lexomir {

enum class TerminalEncoding { kUtf8, kGbk };

}  // namespace lexomir
