/*
 * Measures a question in GBK bytes, with each line break counted as two bytes whatever its form.
 * question_room and fitting_units use that measure to tell how much more text fits under a byte
 * limit and how many UTF-16 units of a text can be kept.
 */
#include "window/question_limit.h"

#include <string>

#include "platform/codepage/codepage.h"

namespace lexomir::ui {
namespace {

bool is_break(char16_t unit) { return unit == u'\r' || unit == u'\n' || unit == u'\u2029'; }
bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Units of the character that begins at `at`.
std::size_t step_at(std::u16string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return 1;
  // CR LF is taken as one break, so it counts two bytes, not four.
  if (text[at] == u'\r' && text[at + 1] == u'\n') return 2;
  return is_high_surrogate(text[at]) ? 2 : 1;
}

}  // namespace

std::size_t question_bytes(std::u16string_view text) {
  std::size_t breaks = 0;
  std::u16string without_breaks;
  without_breaks.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t step = step_at(text, at);
    if (is_break(text[at])) {
      ++breaks;
    } else {
      without_breaks.append(text.substr(at, step));
    }
    at += step;
  }
  // "a\r\nb" gives one break and "ab" in two GBK bytes: 2 + 2 = 4.
  return 2 * breaks + platform::wide_to_multibyte(platform::kGbk, without_breaks).size();
}

std::size_t question_room(std::u16string_view kept, std::size_t limit) {
  const std::size_t used = question_bytes(kept);
  return used < limit ? limit - used : 0;
}

std::size_t fitting_units(std::u16string_view text, std::size_t room) {
  if (question_bytes(text) <= room) return text.size();
  // Only reached when the text overflows, so walking at most `room` characters is enough.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t step = step_at(text, end);
    const std::size_t bytes = question_bytes(text.substr(end, step));
    // Stops before a character that would overflow, so a surrogate pair or a CR LF is never split.
    if (bytes > room) break;
    room -= bytes;
    end += step;
  }
  return end;
}

}  // namespace lexomir::ui
