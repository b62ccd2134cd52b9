#pragma once
// Reading and writing the files that a test leaves for the code under test, or that a program left for the
// test, on every platform.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace lexomir::testing {

// The file's bytes, up to `most`; empty when it cannot be read.
inline std::string content_of(const std::string& path, std::size_t most = std::string::npos) {
  std::ifstream in(path, std::ios::binary);
  if (most == std::string::npos) {
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::string bytes;
  char chunk[1 << 16];
  while (bytes.size() < most && in.read(chunk, sizeof chunk).gcount() > 0)
    bytes.append(chunk, std::min<std::size_t>(static_cast<std::size_t>(in.gcount()), most - bytes.size()));
  return bytes;
}

// The lines of text without their line breaks (a last line without one counts too).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::size_t entries(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

inline bool replace(const std::string& path, const std::string& bytes, platform::LinkHandling links) {
  platform::ReplaceOptions options;
  options.links = links;
  std::string error;
  return platform::replace_content(path, bytes, options, error);
}

}  // namespace lexomir::testing
