#pragma once
// HTML's character references in GBK text. The service escapes what it highlights, so a word arrives as
// "&quot;爨&lt;邯" and must be read as the characters it stands for.
#include "text/text.h"

namespace lexomir {

// Replaces each named reference that HTML defines ("&quot;"), and each decimal ("&#34;") or hexadecimal
// ("&#x22;") one, by its character in GBK. A reference is taken only with its closing ";". One that GBK
// cannot hold, an unknown name, or a number that names no character (0, a surrogate, past U+10FFFF) stays
// as written. The result is not scanned again: "&amp;lt;" gives "&lt;".
Text decode_character_references(const Text& gbk);

}  // namespace lexomir
