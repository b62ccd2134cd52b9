#include "batch/terminal_text.h"

#include <cstdio>

namespace lexomir {

std::string escape_controls(std::string_view text, TerminalEncoding encoding) {
  std::string out;
  out.reserve(text.size());
  char escaped[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else if (encoding == TerminalEncoding::kUtf8 && byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(text[i + 1]));
      out += escaped;
      ++i;
    } else if (encoding == TerminalEncoding::kGbk && byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
      // A two-byte character: its trail byte may look like anything and is not a control of its own.
      out += text.substr(i, 2);
      ++i;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace lexomir
