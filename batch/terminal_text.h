#pragma once
// Text from a server or a user on its way to a terminal or a file a terminal may show. A page can hold escape
// sequences that retitle the terminal, erase lines or worse; here they become visible escapes instead.
#include <string>
#include <string_view>

#include "batch/encoding.h"

namespace lexomir {

// Which layout characters pass as they are: a terminal line keeps its tabs; a CSV cell keeps tab, CR and LF,
// which quoting already makes safe for a spreadsheet.
enum class KeptLayout { kTab, kTabAndLineBreaks };

// C0 controls but those kept, and DEL, become "\xHH"; in UTF-8 the C1 controls (U+0080 to U+009F) become
// "\u00HH". GBK has no C1 controls: its bytes 81 to FE begin two-byte characters, but only with a trail byte
// of 40 to 7E or 80 to FE; a lead byte without one becomes "\xHH", so that it cannot swallow what follows.
// Escaping twice gives what escaping once gives.
std::string escape_controls(std::string_view text, TerminalEncoding encoding,
                            KeptLayout kept = KeptLayout::kTab);

}  // namespace lexomir
