#pragma once
// Where the main window's controls sit, at 96 DPI: the one table both windows are laid out from. A view
// scales it to its monitor and places each control in its own toolkit's terms (inside its group box, or in
// the client area).
#include <cstddef>
#include <span>

namespace lexomir::ui {

inline constexpr int kOuterWidth = 368;  // frame and title bar included
inline constexpr int kOuterHeight = 544;

// In the order of creation, which is also the order in which Tab walks them.
enum class Control : int {
  window = -1,  // what a control sits in when it sits in no group box
  banner,
  group_question,
  question_box,
  group_method,
  radio_zhidao,
  radio_search,
  label,
  group_proxy,
  proxy_box,
  group_result,
  result_box,
  clear_button,
  one_click_button,
  copy_button,
  feedback_link,
  contact_link,
  batch_link,
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct ControlPlace {
  Control control;
  const char* name;  // UTF-8: tests and scripts find the control by it
  Control inside;    // the group box it sits in, or Control::window
  Rect rect;         // relative to `inside`
};

std::span<const ControlPlace> control_places();
// Nullptr for Control::window.
const ControlPlace* place_of(Control control);
// Where the control sits in the window's client area.
Rect client_rect(const ControlPlace& place);

}  // namespace lexomir::ui
