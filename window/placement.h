#pragma once
// Where a window goes on its monitor: wholly inside the work area when it fits, and when it does not, with
// its top-left corner (the title bar, the system menu) inside, so the user can always reach and move it.
#include "window/main_window_layout.h"

namespace lexomir::ui {

// `window` (its outer rectangle) moved as little as it takes to lie inside `area`; its size is kept.
Rect kept_inside(Rect window, const Rect& area);

}  // namespace lexomir::ui
