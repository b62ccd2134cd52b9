#pragma once
// What a character is to a reader comparing two texts for meaning: generated from ICU's character properties
// when the program is built (tools/make_character_table.cpp), so that every build compares alike without
// carrying ICU. Covers the units that code page text decodes to; a surrogate counts as meaningful.
#include <array>

namespace lexomir::platform {

// 0 for a unit a reader passes over (blanks, punctuation, symbols, controls, format characters), else the
// unit case folded.
extern const std::array<char16_t, 65536> kMeaningfulFolded;

inline char16_t meaningful_folded(char16_t unit) { return kMeaningfulFolded[unit]; }

}  // namespace lexomir::platform
