#pragma once
// Where the batch window's controls sit, at 96 DPI, for a client area of a given size: the source and the
// settings on two rows at the top, the table taking what is left, then the progress, the buttons and the
// note. The window scales each place to its monitor.
#include <array>
#include <cstddef>

#include "window/main_window_layout.h"

namespace lexomir::win32 {

// In the order of creation, which Tab follows.
enum class BatchControl : int {
  import_button,
  paste_button,
  column_label,
  column_box,
  method_label,
  method_box,
  proxies_label,
  proxies_box,
  delay_label,
  delay_box,
  delay_arrows,
  delay_unit,
  jobs_label,
  jobs_box,
  jobs_arrows,
  table,
  progress_bar,
  progress_text,
  start_button,
  pause_button,
  stop_button,
  retry_button,
  export_workbook_button,
  export_csv_button,
  copy_button,
  note,
  count,
};
inline constexpr std::size_t kBatchControls = static_cast<std::size_t>(BatchControl::count);

// The client size the window opens with, and the least it can be made, at 96 DPI.
inline constexpr int kBatchClientWidth = 980;
inline constexpr int kBatchClientHeight = 600;
inline constexpr int kBatchLeastClientWidth = 800;
inline constexpr int kBatchLeastClientHeight = 360;

// Every control's place for a client area of width × height at 96 DPI (never less than the least size).
std::array<ui::Rect, kBatchControls> batch_places(int width, int height);

}  // namespace lexomir::win32
