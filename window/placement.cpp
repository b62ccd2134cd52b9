#include "window/placement.h"

#include <algorithm>

namespace lexomir::ui {

Rect kept_inside(Rect window, const Rect& area) {
  // The far edges first, so that a window larger than the area ends with its near edges inside.
  window.x = std::min(window.x, area.x + area.width - window.width);
  window.y = std::min(window.y, area.y + area.height - window.height);
  window.x = std::max(window.x, area.x);
  window.y = std::max(window.y, area.y);
  return window;
}

}  // namespace lexomir::ui
