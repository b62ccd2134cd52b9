#pragma once
// Text from a server on its way to a terminal. A page can hold escape sequences that retitle the terminal,
// erase lines or worse; here they become visible escapes instead.
#include <string>
#include <string_view>

#include "batch/encoding.h"

namespace lexomir {

// C0 controls but tab, and DEL, become "\xHH"; in UTF-8 the C1 controls (U+0080 to U+009F) become "\u00HH".
// GBK has no C1 controls: its bytes 80 to 9F begin two-byte characters.
std::string escape_controls(std::string_view text, TerminalEncoding encoding);

}  // namespace lexomir
