#include "window/window_placement.h"

#include <algorithm>

namespace lexomir::ui {

Rect centred_over(int width, int height, const Rect& over, const Rect& work_area) {
  Rect placed;
  placed.width = std::clamp(width, 0, std::max(work_area.width, 0));
  placed.height = std::clamp(height, 0, std::max(work_area.height, 0));
  placed.x = over.x + (over.width - placed.width) / 2;
  placed.y = over.y + (over.height - placed.height) / 2;
  // The right and bottom edges first, so that the left and top win where the window is as large as the area.
  placed.x = std::max(std::min(placed.x, work_area.x + work_area.width - placed.width), work_area.x);
  placed.y = std::max(std::min(placed.y, work_area.y + work_area.height - placed.height), work_area.y);
  return placed;
}

}  // namespace lexomir::ui
