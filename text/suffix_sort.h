#pragma once
// Sorts the suffixes of a text by their bytes (unsigned; a suffix that is a prefix of another comes first)
// in time linear in the text, with little memory beyond the answer: induced sorting (SA-IS).
#include <cstdint>
#include <string_view>

namespace lexomir {

// Writes the start of every suffix of the text, in order, to sorted[0, text.size()); sorted must have room
// for text.size() + 1 entries, the last of which is scratch. The text must be shorter than 2^32 - 1 bytes.
void sort_suffixes(std::string_view text, std::uint32_t* sorted);

}  // namespace lexomir
