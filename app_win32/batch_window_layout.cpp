#include "app_win32/batch_window_layout.h"

#include <algorithm>

namespace lexomir::win32 {
namespace {

constexpr int kMargin = 9;
constexpr int kGap = 6;
constexpr int kRow = 24;       // buttons
constexpr int kField = 22;     // boxes and labels, centred on a row
constexpr int kNote = 32;      // two lines
constexpr int kProgress = 18;  // the bar
// Wide enough for "已完成 00000 / 00000 · 每分钟 000.0 个 · 剩余约 00:00:00", so that a new count never moves
// anything.
constexpr int kProgressText = 330;

// Places controls left to right along a row from x; each gets its width, the row's top and the height.
class Row {
 public:
  Row(std::array<ui::Rect, kBatchControls>& places, int x, int y) : places_(places), x_(x), y_(y) {}
  Row& put(BatchControl control, int width, int height, int gap = kGap) {
    places_[static_cast<std::size_t>(control)] = {x_, y_ + (kRow - height) / 2, width, height};
    x_ += width + gap;
    return *this;
  }
  int x() const { return x_; }

 private:
  std::array<ui::Rect, kBatchControls>& places_;
  int x_;
  int y_;
};

}  // namespace

std::array<ui::Rect, kBatchControls> batch_places(int width, int height) {
  width = std::max(width, kBatchLeastClientWidth);
  height = std::max(height, kBatchLeastClientHeight);
  std::array<ui::Rect, kBatchControls> places{};
  using C = BatchControl;

  int y = kMargin;
  Row(places, kMargin, y)
      .put(C::import_button, 104, kRow)
      .put(C::paste_button, 96, kRow, 2 * kGap)
      .put(C::column_label, 66, kField, 0)
      .put(C::column_box, 240, kField);

  // The settings: the proxies box takes what the fixed-width boxes leave.
  y += kRow + kGap;
  // From 间隔： to the jobs' arrows, with the one gap among them, after 秒.
  constexpr int kRightPart = 40 + 48 + 16 + 20 + kGap + 40 + 40 + 16;
  Row settings(places, kMargin, y);
  settings.put(C::method_label, 88, kField, 0)
      .put(C::method_box, 180, kField)
      .put(C::proxies_label, 40, kField, 0);
  const int proxies_width = width - kMargin - settings.x() - kGap - kRightPart;
  settings.put(C::proxies_box, proxies_width, kField)
      .put(C::delay_label, 40, kField, 0)
      .put(C::delay_box, 48, kField, 0)
      .put(C::delay_arrows, 16, kField, 0)
      .put(C::delay_unit, 20, kField, kGap)
      .put(C::jobs_label, 40, kField, 0)
      .put(C::jobs_box, 40, kField, 0)
      .put(C::jobs_arrows, 16, kField, 0);

  // From the bottom up: the note, the buttons, the progress; the table between.
  const int note_top = height - kMargin - kNote;
  places[static_cast<std::size_t>(C::note)] = {kMargin, note_top, width - 2 * kMargin, kNote};
  const int buttons_top = note_top - kGap - kRow;
  Row(places, kMargin, buttons_top)
      .put(C::start_button, 80, kRow)
      .put(C::pause_button, 80, kRow)
      .put(C::stop_button, 80, kRow)
      .put(C::retry_button, 104, kRow);
  constexpr int kExportWidths = 112 + kGap + 104 + kGap + 104;
  Row(places, width - kMargin - kExportWidths, buttons_top)
      .put(C::export_workbook_button, 112, kRow)
      .put(C::export_csv_button, 104, kRow)
      .put(C::copy_button, 104, kRow);
  const int progress_top = buttons_top - kGap - kRow;
  Row(places, kMargin, progress_top)
      .put(C::progress_bar, width - 2 * kMargin - kGap - kProgressText, kProgress)
      .put(C::progress_text, kProgressText, kField);

  const int table_top = y + kRow + kGap;
  places[static_cast<std::size_t>(C::table)] = {kMargin, table_top, width - 2 * kMargin,
                                                progress_top - kGap - table_top};
  return places;
}

}  // namespace lexomir::win32
