// A window opened from another: centred over it, and as much of it on the screen's free area as fits.
#include "window/window_placement.h"

#include <gtest/gtest.h>

namespace lexomir::ui {
namespace {

TEST(WindowPlacement, CentredOverItsOpenerAndKeptInsideTheFreeArea) {
  const Rect screen{0, 0, 1024, 738};  // 1024×768 less a task bar
  const struct {
    const char* name;
    int width, height;
    Rect over;
    Rect work_area;
    Rect placed;
  } cases[] = {
      {"centred", 400, 300, {300, 200, 200, 100}, screen, {200, 100, 400, 300}},
      {"pushed in from the right and the bottom",
       400,
       300,
       {900, 600, 100, 100},
       screen,
       {624, 438, 400, 300}},
      {"pushed in from the left and the top", 400, 300, {-150, -150, 100, 100}, screen, {0, 0, 400, 300}},
      {"larger than the screen: as large as it, title bar on it",
       1500,
       1000,
       {300, 200, 200, 100},
       screen,
       {0, 0, 1024, 738}},
      {"a second monitor to the left",
       400,
       300,
       {-1000, 100, 368, 544},
       {-1280, 0, 1280, 1000},
       {-1016, 222, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(centred_over(c.width, c.height, c.over, c.work_area), c.placed);
  }
}

}  // namespace
}  // namespace lexomir::ui
