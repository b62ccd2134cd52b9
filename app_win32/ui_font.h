#pragma once
// The window's font. The system's GUI font has no Chinese characters under most system locales (every
// caption would show as empty boxes), so the face is chosen among those that have GB2312's characters,
// whatever the locale; and a control whose lines must fit a fixed height gets a font measured to fit.
#include <windows.h>

#include <span>
#include <string>
#include <vector>

namespace lexomir::win32 {

// The faces installed with GB2312's characters, as the system lists them (vertical '@' faces left out).
std::vector<std::wstring> chinese_faces();

// The face the window uses among `installed`: the first of our preferences that is there, else the first
// installed one, else empty (no face has the characters: the system's choice is as good as any).
std::wstring choose_chinese_face(std::span<const std::wstring> installed);

// The window's font at a DPI: the GUI font's size, a face with the Chinese characters.
HFONT create_window_font(int dpi);

// `base`, made small enough that `lines` lines of it take at most `height` pixels, as GetTextMetrics
// measures them; never below a readable size.
HFONT create_font_fitting(const LOGFONTW& base, int lines, int height);

// The font for `lines` lines of Chinese in `height` pixels: `base` fitted, or SimSun where it is installed
// and fits at a larger size (its lines are no taller than its characters, a modern UI face's are).
HFONT create_label_font(const LOGFONTW& base, int lines, int height);

// A font's line height (tmHeight) in pixels.
int line_height(HFONT font);

}  // namespace lexomir::win32
