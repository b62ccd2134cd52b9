/*
 * Keeps the main window's control table at 96 DPI, each entry placed relative to its group box or
 * to the window, and answers lookups and client-area positions from it. The table's order must
 * match the Control enumeration, which a compile-time check enforces, so place_of can index it
 * directly.
 */
#include "window/main_window_layout.h"

#include <iterator>

#include "window/control_names.h"

namespace lexomir::ui {
namespace {

// A control inside a group is placed by its offset from the group's top-left: question_box at
// (8,15) in group_question at (9,74) lands at (17,89) in the client area.
constexpr ControlPlace kPlaces[] = {
    {Control::banner, kBanner, Control::window, {17, 10, 328, 56}},
    {Control::group_question, kGroupQuestion, Control::window, {9, 74, 344, 80}},
    {Control::question_box, kQuestionBox, Control::group_question, {8, 15, 328, 56}},
    {Control::group_method, kGroupMethod, Control::window, {9, 164, 344, 80}},
    {Control::radio_zhidao, kRadioZhidao, Control::group_method, {7, 16, 176, 20}},
    {Control::radio_search, kRadioSearch, Control::group_method, {184, 16, 152, 20}},
    {Control::label, kLabel, Control::group_method, {10, 41, 306, 24}},
    {Control::group_proxy, kGroupProxy, Control::window, {9, 253, 344, 44}},
    {Control::proxy_box, kProxyBox, Control::group_proxy, {8, 15, 328, 20}},
    {Control::group_result, kGroupResult, Control::window, {9, 308, 344, 128}},
    {Control::result_box, kResultBox, Control::group_result, {8, 16, 328, 103}},
    {Control::clear_button, kClearButton, Control::window, {9, 452, 97, 24}},
    {Control::one_click_button, kOneClickButton, Control::window, {132, 452, 97, 24}},
    {Control::copy_button, kCopyButton, Control::window, {256, 452, 97, 24}},
    {Control::feedback_link, kFeedbackLink, Control::window, {9, 488, 134, 16}},
    {Control::contact_link, kContactLink, Control::window, {256, 488, 97, 16}},
    // In the gap between the two links, under the one-click button.
    {Control::batch_link, kBatchLink, Control::window, {132, 488, 97, 16}},
};

// The table is indexed by the enumeration.
constexpr bool in_enumeration_order() {
  // An entry out of place, or a control inserted in the enumeration without its entry at the same
  // position, stops the build.
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    if (static_cast<std::size_t>(kPlaces[i].control) != i) return false;
  }
  return true;
}
static_assert(in_enumeration_order());

}  // namespace

std::span<const ControlPlace> control_places() { return kPlaces; }

const ControlPlace* place_of(Control control) {
  const auto index = static_cast<std::size_t>(control);
  // Control::window is -1, so it is named on its own; its index would be huge after the cast.
  return control == Control::window || index >= std::size(kPlaces) ? nullptr : &kPlaces[index];
}

Rect client_rect(const ControlPlace& place) {
  Rect rect = place.rect;
  // Walks up through enclosing groups until one sits in the window, adding each group's offset on
  // the way.
  for (const ControlPlace* group = place_of(place.inside); group; group = place_of(group->inside)) {
    rect.x += group->rect.x;
    rect.y += group->rect.y;
  }
  return rect;
}

}  // namespace lexomir::ui
