/*
 * Reads and writes whole files in binary mode, so bytes such as CR, NUL or 0x1A pass through
 * unchanged. It counts a folder's direct entries, hidden names included, to show that a
 * replacement left nothing beside the file. It also wraps replace_content for tests that check
 * only whether it succeeded, not its error text.
 */
#pragma once
// What the files tests read and write around the service under test, on every platform.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/files.h"

namespace lexomir::testing {

inline std::string content_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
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
