#pragma once
// Extraction between delimiters that are plain ASCII text, found in the GBK bytes themselves: the same
// matches as the pattern left(.*?)right over the decoded page (letters ignoring case, never across a line
// feed, each search going on where the last match ended), without decoding the page or running the pattern.
//
// It holds for delimiters of printable ASCII whose first byte is below 0x40, that the pattern would read as
// plain text, and whose letters have no case partner outside ASCII (the pattern, reading Unicode, would take
// KELVIN SIGN for a "k" and LONG S for an "s"). No GBK second byte lies below 0x40, so such a first byte
// always begins a character, and the ASCII bytes after it each are one.
#include <cstddef>
#include <functional>
#include <string_view>

namespace lexomir {

bool scans_as_bytes(std::string_view left, std::string_view right);

// Calls found(begin, end) with the byte range of each item, in page order. Only for delimiters that
// scans_as_bytes accepts.
void for_each_item_between(std::string_view page, std::string_view left, std::string_view right,
                           const std::function<void(std::size_t begin, std::size_t end)>& found);

// The same over the part of a page that has come so far, the rest to follow: calls found for each item that
// the whole page gives whose closing lies within `part`, and returns where the scan takes up again once more
// has come (the first opening that nothing in `part` closes, or the last bytes, which may begin one).
std::size_t for_each_item_so_far(std::string_view part, std::string_view left, std::string_view right,
                                 const std::function<void(std::size_t begin, std::size_t end)>& found);

}  // namespace lexomir
