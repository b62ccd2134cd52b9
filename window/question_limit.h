#pragma once
// The question box's input limit: what the user types, pastes or drops stops at a number of GBK bytes, the
// way the methods will get the text. Both windows hold UTF-16 and ask here how much of it fits.
#include <cstddef>
#include <string_view>

namespace lexomir::ui {

inline constexpr std::size_t kQuestionByteLimit = 452;

// Bytes the text takes in GBK as the methods read it: each line break (CR LF, CR, LF or a paragraph
// separator) counts as the CR LF the box hands out, and a character GBK has not as the "?" it becomes.
std::size_t question_bytes(std::u16string_view text);

// Bytes left for input in a box that keeps `kept` (its text without the selection that input replaces).
std::size_t question_room(std::u16string_view kept, std::size_t limit = kQuestionByteLimit);

// How many UTF-16 units at the head of text fit in room bytes: whole characters only (a surrogate pair, and
// a CR LF, are never split).
std::size_t fitting_units(std::u16string_view text, std::size_t room);

}  // namespace lexomir::ui
