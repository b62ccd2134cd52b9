#pragma once
// What a test's search service was asked: the question a search request's path carries, as its bytes.
#include <optional>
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

// The question (GBK) of a search for the highlight method; nothing for a request of another kind.
inline std::optional<std::string> searched_question(const std::string& path) {
  static const std::string prefix = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";
  if (path.rfind(prefix, 0) != 0) return std::nullopt;
  return decode_percent(path.substr(prefix.size()));
}

}  // namespace lexomir::testing
