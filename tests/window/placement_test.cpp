// Keeping a window inside its monitor's work area.
#include "window/placement.h"

#include <gtest/gtest.h>

namespace lexomir::ui {
namespace {

struct PlacementCase {
  const char* name;
  Rect window;
  Rect area;
  Rect kept;
};

// A 1024 x 768 screen with a 40-pixel taskbar at the bottom, unless a case says otherwise.
constexpr Rect kWork{0, 0, 1024, 728};

const PlacementCase kCases[] = {
    {"inside stays put", {328, 112, 368, 544}, kWork, {328, 112, 368, 544}},
    // 544 x 1.5 = 816 pixels at 144 DPI, centred on 768: the title bar was 24 pixels above the screen.
    {"taller than the area: the title bar at its top", {328, -24, 552, 816}, kWork, {328, 0, 552, 816}},
    {"below the taskbar: moved up", {100, 500, 368, 544}, kWork, {100, 184, 368, 544}},
    {"off the right edge: moved left", {900, 10, 368, 544}, kWork, {656, 10, 368, 544}},
    {"off the left and top: moved right and down", {-50, -30, 368, 544}, kWork, {0, 0, 368, 544}},
    {"wider and taller: the top-left corner inside", {-10, -10, 2000, 1000}, kWork, {0, 0, 2000, 1000}},
    // A second monitor left of the first, a taskbar at its top.
    {"a monitor at negative coordinates",
     {-1100, -20, 368, 544},
     {-1280, 30, 1280, 994},
     {-1100, 30, 368, 544}},
};

TEST(Placement, AWindowIsKeptInsideTheWorkArea) {
  for (const PlacementCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kept_inside(c.window, c.area), c.kept);
  }
}

}  // namespace
}  // namespace lexomir::ui
