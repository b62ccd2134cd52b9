#pragma once
// How the batch window's table looks in either toolkit: its columns (captions and widths at 96 DPI), the
// text of each cell, and the tone a row's status is drawn in. Texts are UTF-8.
#include <array>
#include <cstddef>
#include <string>

#include "window/batch_rows.h"

namespace lexomir::ui {

enum class BatchColumn { kTitle, kResult, kCut, kStatus };
inline constexpr std::size_t kBatchColumns = 4;

struct BatchColumnLook {
  BatchColumn column;
  const char* caption;
  int width;  // at 96 DPI; the last column takes what is left of the table
};

const std::array<BatchColumnLook, kBatchColumns>& batch_columns();

std::string cell_text(const BatchRow& row, BatchColumn column);
// What the cut's tier marks mean, shown with a cut where there is room for it (a tooltip).
inline constexpr char kCutTiersLegend[] =
    "〔整〕整个标题  〔分〕标题的一部分  〔扩〕标题里没有的词（同义、变体）";

// The status's colour: done in green, failed in red, skipped in grey; the rest in the table's own.
enum class StatusTone { kPlain, kDone, kFailed, kSkipped };
StatusTone status_tone(const BatchRow& row);

struct Rgb {
  int red, green, blue;
};
// Nothing for kPlain: the table's text colour.
inline constexpr Rgb tone_colour(StatusTone tone) {
  switch (tone) {
    case StatusTone::kDone:
      return {0, 128, 0};
    case StatusTone::kFailed:
      return {200, 0, 0};
    case StatusTone::kSkipped:
      return {128, 128, 128};
    case StatusTone::kPlain:
      break;
  }
  return {0, 0, 0};
}

}  // namespace lexomir::ui
