#pragma once
// The names that a replacement gives what it leaves beside a file for a moment, one way on both systems,
// so that what a crash leaves is ours by its name alone and nothing else beside the file is ever touched.
#include <cstdint>
#include <cstdio>
#include <string>

namespace lexomir::platform::detail {

inline constexpr std::size_t kRandomDigits = 16;

// Where a marker lock sits: far beyond any content, as a locked range on Windows cannot be read or written.
inline constexpr std::int64_t kLockMarkerOffset = std::int64_t(1) << 62;

// ".NAME." and sixteen hex digits: the new content before it is renamed over the file.
inline std::string temporary_name(const std::string& name, std::uint64_t random) {
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
  return "." + name + "." + digits;
}

inline bool is_temporary_name(const std::string& entry, const std::string& name) {
  const std::string start = "." + name + ".";
  if (entry.size() != start.size() + kRandomDigits || entry.compare(0, start.size(), start) != 0)
    return false;
  for (std::size_t i = start.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The new content of a file rewritten in place, kept whole until the rewrite is on disk.
inline std::string rewrite_copy_name(const std::string& name) { return "." + name + ".rewrite"; }

}  // namespace lexomir::platform::detail
