#include "batch/terminal_text.h"

#include <cstdio>

namespace lexomir {

namespace {

bool is_gbk_trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

}  // namespace

std::string escape_controls(std::string_view text, TerminalEncoding encoding, KeptLayout kept) {
  std::string out;
  out.reserve(text.size());
  char escaped[8];
  auto hex = [&](unsigned char byte) {
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool kept_here =
        byte == '\t' || (kept == KeptLayout::kTabAndLineBreaks && (byte == '\r' || byte == '\n'));
    if ((byte < 0x20 && !kept_here) || byte == 0x7F) {
      hex(byte);
    } else if (encoding == TerminalEncoding::kUtf8 && byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(text[i + 1]));
      out += escaped;
      ++i;
    } else if (encoding == TerminalEncoding::kGbk && byte >= 0x81 && byte <= 0xFE) {
      // A two-byte character: its trail byte may look like ASCII and is not a character of its own. A lead
      // byte before a control (or at the end) is no character: a terminal would take the two together and
      // the control with them.
      if (i + 1 < text.size() && is_gbk_trail(static_cast<unsigned char>(text[i + 1]))) {
        out += text.substr(i, 2);
        ++i;
      } else {
        hex(byte);
      }
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace lexomir
