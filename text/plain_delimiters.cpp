#include "text/plain_delimiters.h"

#include <algorithm>
#include <cstring>

namespace lexomir {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the delimiter stands at `at`, letters ignoring case.
bool stands_at(std::string_view page, std::size_t at, std::string_view delimiter) {
  if (page.size() - at < delimiter.size()) return false;
  for (std::size_t i = 0; i < delimiter.size(); ++i) {
    if (ascii_lower(page[at + i]) != ascii_lower(delimiter[i])) return false;
  }
  return true;
}

// The first place at or after `from` and before `end` where the delimiter stands, or npos. Its first byte
// is no letter, so it is looked for as it is.
std::size_t find_delimiter(std::string_view page, std::size_t from, std::size_t end,
                           std::string_view delimiter) {
  while (from < end) {
    const void* hit = std::memchr(page.data() + from, delimiter[0], end - from);
    if (hit == nullptr) return std::string_view::npos;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - page.data());
    if (at + delimiter.size() <= end && stands_at(page, at, delimiter)) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool scans_as_bytes(std::string_view left, std::string_view right) {
  const auto plain = [](std::string_view delimiter) {
    if (delimiter.empty() || static_cast<unsigned char>(delimiter[0]) >= 0x40) return false;
    for (const char c : delimiter) {
      if (c < 0x20 || c > 0x7E) return false;
      if (std::strchr("\\.^$|?*+()[]{}kKsS", c) != nullptr) return false;
    }
    return true;
  };
  return plain(left) && plain(right);
}

void for_each_item_between(std::string_view page, std::string_view left, std::string_view right,
                           const std::function<void(std::size_t begin, std::size_t end)>& found) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t from = 0;
  // The first closing at or after the last opening's end; still the first for a later opening that ends
  // before it, so that a line of openings with its closing far away is read once.
  std::size_t closing = npos;
  bool closing_known = false;
  for (;;) {
    const std::size_t opening = find_delimiter(page, from, page.size(), left);
    if (opening == npos) return;
    const std::size_t begin = opening + left.size();
    if (!closing_known || closing < begin) {
      closing = find_delimiter(page, begin, page.size(), right);
      closing_known = true;
    }
    if (closing == npos) return;  // nothing closes an item anywhere further on
    const void* line_feed = std::memchr(page.data() + begin, '\n', closing - begin);
    if (line_feed != nullptr) {
      // No opening before this line feed has a closing on its own line.
      from = static_cast<std::size_t>(static_cast<const char*>(line_feed) - page.data());
      continue;
    }
    found(begin, closing);
    from = closing + right.size();
  }
}

std::size_t for_each_item_so_far(std::string_view part, std::string_view left, std::string_view right,
                                 const std::function<void(std::size_t begin, std::size_t end)>& found) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t from = 0;
  std::size_t closing = npos;
  bool closing_known = false;  // npos known stays true for every later opening
  for (;;) {
    const std::size_t opening = find_delimiter(part, from, part.size(), left);
    if (opening == npos) return std::max(from, part.size() - std::min(part.size(), left.size() - 1));
    const std::size_t begin = opening + left.size();
    if (!closing_known || (closing != npos && closing < begin)) {
      closing = find_delimiter(part, begin, part.size(), right);
      closing_known = true;
    }
    const std::size_t line_end = closing == npos ? part.size() : closing;
    const void* line_feed = std::memchr(part.data() + begin, '\n', line_end - begin);
    if (line_feed != nullptr) {
      from = static_cast<std::size_t>(static_cast<const char*>(line_feed) - part.data());
      continue;
    }
    if (closing == npos) return opening;  // what follows may close it
    found(begin, closing);
    from = closing + right.size();
  }
}

}  // namespace lexomir
