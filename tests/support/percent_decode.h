#pragma once
// The bytes a percent-encoded query word stands for, as a test's search service reads the word it was asked.
#include <string>

namespace lexomir::testing {

inline std::string decode_percent(const std::string& encoded) {
  std::string bytes;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      bytes += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += encoded[i];
    }
  }
  return bytes;
}

}  // namespace lexomir::testing
