#pragma once
// The summary's bar chart without a toolkit: which bars to draw (the top words by the titles they came in;
// each target keyword split into kept whole, cut apart, not highlighted), then where, in logical pixels,
// so that the Qt view (QPainter) and the Win32 view (GDI) draw the same picture. A view measures its own
// texts, draws the boxes it is given and elides a label to its box.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batch/cut_summary.h"
#include "batch/cut_summary_table.h"

namespace lexomir::ui {

enum class BarPart {
  kTitles,          // a word's bar: the titles it came in
  kWhole,           // a keyword's titles where the engine kept it whole
  kCutApart,        // ... cut it apart
  kNotHighlighted,  // ... did not highlight it
  kNoCut,           // ... asked with the question-keyword method, which has no cut to tell
};

struct ChartColour {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
};
ChartColour bar_colour(BarPart part);
// As the legend says it (UTF-8): "标题数", "整词", "被切开", "未命中", "无切分（百度知道分词）".
const char* bar_part_caption(BarPart part);

// What one bar says, before it has a place.
struct BarValues {
  std::string label;  // UTF-8
  bool weak = false;  // a one-character keyword, drawn subdued
  std::vector<std::pair<BarPart, long>> parts;
  std::string tip;  // a line for a tooltip or a status bar
  long total() const;
};

struct BarSeries {
  std::string title;  // UTF-8, above the bars
  std::vector<BarValues> bars;
  bool legend = false;  // name the parts under the title
  std::string note;     // said below the bars: why there are none, or how many were left out
};

// The word chart (top `words` words), then the keyword chart when the summary has target keywords (the
// first `keywords` of them, in the order given).
std::vector<BarSeries> chart_series(const CutSummary& summary, std::size_t words = kChartWords,
                                    std::size_t keywords = kChartWords);

struct ChartRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ChartSegment {
  BarPart part = BarPart::kTitles;
  long value = 0;
  ChartRect box;
};

struct ChartBar {
  BarValues values;
  ChartRect label_box;  // the label, right-aligned in it
  ChartRect bar_box;    // the segments together
  std::vector<ChartSegment> segments;
  std::string value_text;
  ChartRect value_box;  // the number after the bar, left-aligned
};

struct ChartTick {
  int x = 0;
  long value = 0;
  std::string text;
};

struct ChartLegendEntry {
  BarPart part = BarPart::kTitles;
  ChartRect swatch;
  ChartRect text_box;
};

struct ChartSection {
  std::string title;
  ChartRect title_box;
  std::vector<ChartLegendEntry> legend;
  std::vector<ChartBar> bars;
  // Where the bars run: its left edge stands for 0 and its right edge for axis_max, the widest bar's value.
  ChartRect plot;
  long axis_max = 0;
  std::vector<ChartTick> ticks;  // a grid line at x over the plot, its text centred below it
  int tick_text_y = 0;
  std::string note;
  ChartRect note_box;
};

struct SummaryChart {
  int width = 0;
  int height = 0;
  std::vector<ChartSection> sections;
  std::size_t bar_count() const;
};

// Sizes in logical pixels; a view passes its font's line height and its own width.
struct ChartStyle {
  int width = 560;
  int line_height = 18;
  int bar_height = 16;
  int bar_gap = 6;
  int padding = 10;
  int text_gap = 6;
  int max_label_width = 180;  // longer labels are elided by the view
  int min_plot_width = 60;    // the bars keep this much however narrow the view
};

// The width of a UTF-8 text in the view's font, in logical pixels.
using MeasureText = std::function<int(const std::string& utf8)>;

SummaryChart lay_out_chart(const std::vector<BarSeries>& series, const ChartStyle& style,
                           const MeasureText& measure);

// The distance between two ticks of an axis from 0 to max: 1, 2 or 5 times a power of ten, so that at
// most `most` steps fit; 0 for an empty axis.
long tick_step(long max, int most = 5);

}  // namespace lexomir::ui
