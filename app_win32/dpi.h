#pragma once
// The monitor's DPI a window is on, and lengths given at 96 DPI scaled to it: both windows are laid out at 96
// DPI and scaled as they are placed.
#include <windows.h>

namespace lexomir::win32 {

// The window's DPI (the system's when the window is null or the system cannot say per window).
int window_dpi(HWND window);

inline int scaled(int value, int dpi) { return MulDiv(value, dpi, 96); }

}  // namespace lexomir::win32
