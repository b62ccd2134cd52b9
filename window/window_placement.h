#pragma once
// Where a window opened from another one goes: centred over it, no larger than the screen's free area, and
// moved into that area as far as it fits, so that its title bar can always be taken hold of.
#include "window/main_window_layout.h"

namespace lexomir::ui {

// width and height: the new window's outer size; over: the outer rectangle of the window it opens from;
// work_area: the free area of that window's screen. The new window's outer rectangle.
Rect centred_over(int width, int height, const Rect& over, const Rect& work_area);

}  // namespace lexomir::ui
