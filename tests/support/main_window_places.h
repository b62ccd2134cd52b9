#pragma once
// The main window's controls where the window's description puts them, at 96 DPI: written here once, from
// that description and not from the code, so that a wrong coordinate in the window core's table or in either
// view fails a test. Both windows' tests and the core's test read it.
#include <span>

namespace lexomir::testing {

struct ExpectedPlace {
  const char* name;         // UTF-8
  const char* inside;       // the group box's name, or nullptr on the window
  int x, y, width, height;  // relative to `inside`
  int client_x, client_y;   // in the window's client area
};

inline constexpr int kExpectedOuterWidth = 368;
inline constexpr int kExpectedOuterHeight = 544;

inline constexpr ExpectedPlace kExpectedPlaces[] = {
    {"图片框1", nullptr, 17, 10, 328, 56, 17, 10},
    {"分组框1", nullptr, 9, 74, 344, 80, 9, 74},
    {"编辑框问题", "分组框1", 8, 15, 328, 56, 17, 89},
    {"分组框4", nullptr, 9, 164, 344, 80, 9, 164},
    {"单选框百度知道", "分组框4", 7, 16, 176, 20, 16, 180},
    {"单选框百度搜索", "分组框4", 184, 16, 152, 20, 193, 180},
    {"标签1", "分组框4", 10, 41, 306, 24, 19, 205},
    {"分组框3", nullptr, 9, 253, 344, 44, 9, 253},
    {"编辑框代理", "分组框3", 8, 15, 328, 20, 17, 268},
    {"分组框2", nullptr, 9, 308, 344, 128, 9, 308},
    {"编辑框结果", "分组框2", 8, 16, 328, 103, 17, 324},
    {"按钮清空", nullptr, 9, 452, 97, 24, 9, 452},
    {"按钮一键分词", nullptr, 132, 452, 97, 24, 132, 452},
    {"按钮复制结果", nullptr, 256, 452, 97, 24, 256, 452},
    {"超级链接框1", nullptr, 9, 488, 134, 16, 9, 488},
    {"超级链接框2", nullptr, 256, 488, 97, 16, 256, 488},
    // The batch window's link, in the gap between the two links, under the one-click button.
    {"超级链接框3", nullptr, 132, 488, 97, 16, 132, 488},
};

}  // namespace lexomir::testing
