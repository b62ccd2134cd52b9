/*
 * Turns a CutSummary into bar series (chart_series), then into pixel boxes (lay_out_chart), which
 * needs only the series, a ChartStyle and the view's text measure. lay_out_chart stacks sections
 * downward with one running y: title, optional legend, bars, tick row, note, then padding. Each
 * section scales to its own axis_max, so the word and keyword bars are scaled apart. tick_step
 * spaces the ticks and along maps values to rounded pixel places.
 */
#include "window/summary_chart.h"

#include <algorithm>
#include <cmath>

#include "text/codepage.h"

namespace lexomir::ui {

ChartColour bar_colour(BarPart part) {
  switch (part) {
    case BarPart::kTitles:
      return {70, 130, 180};
    case BarPart::kWhole:
      return {60, 160, 90};
    case BarPart::kCutApart:
      return {220, 120, 40};
    case BarPart::kNotHighlighted:
      return {200, 60, 60};
    case BarPart::kNoCut:
      break;
  }
  // kNoCut and any value not listed above are drawn grey.
  return {170, 170, 170};
}

const char* bar_part_caption(BarPart part) {
  switch (part) {
    case BarPart::kTitles:
      return "标题数";
    case BarPart::kWhole:
      return "整词";
    case BarPart::kCutApart:
      return "被切开";
    case BarPart::kNotHighlighted:
      return "未命中";
    case BarPart::kNoCut:
      break;
  }
  return "无切分（百度知道分词）";
}

long BarValues::total() const {
  long sum = 0;
  // For a keyword bar this is whole + cut apart + not highlighted (+ no cut). It gives the bar's
  // length and the number shown after it.
  for (const auto& [part, value] : parts) sum += value;
  return sum;
}

std::size_t SummaryChart::bar_count() const {
  std::size_t n = 0;
  for (const ChartSection& section : sections) n += section.bars.size();
  return n;
}

std::vector<BarSeries> chart_series(const CutSummary& summary, std::size_t words, std::size_t keywords) {
  std::vector<BarSeries> series;

  BarSeries word_series;
  const std::vector<WordTally> top = summary.top_words(words);
  // top may hold fewer than `words` entries; the title states the real count against all distinct
  // words.
  word_series.title = "词频：出现在最多标题里的 " + std::to_string(top.size()) + " 个词（共 " +
                      std::to_string(summary.distinct_words()) + " 个），按标题数";
  for (const WordTally& tally : top) {
    BarValues bar;
    bar.label = gbk_to_utf8(tally.word);
    // A word bar has a single part, so its total is its title count.
    bar.parts = {{BarPart::kTitles, tally.titles}};
    bar.tip = bar.label + "：" + std::to_string(tally.titles) + " 个标题，共 " + std::to_string(tally.total) +
              " 次（整句 " + std::to_string(tally.whole) + "，部分 " + std::to_string(tally.part) +
              "，扩展 " + std::to_string(tally.expansion) + "）";
    word_series.bars.push_back(std::move(bar));
  }
  if (summary.answered() == 0) word_series.note = "还没有已回答的标题。";
  series.push_back(std::move(word_series));

  // Without target keywords only the word series is returned.
  if (summary.keywords().empty()) return series;
  BarSeries keyword_series;
  keyword_series.title = "目标关键词：含该词的标题，按百度怎样切它";
  keyword_series.legend = true;
  const std::vector<KeywordTally>& tallies = summary.keywords();
  bool any = false;
  for (std::size_t i = 0; i < tallies.size() && i < keywords; ++i) {
    const KeywordTally& tally = tallies[i];
    BarValues bar;
    bar.label = gbk_to_utf8(tally.keyword);
    bar.weak = tally.weak;
    bar.parts = {{BarPart::kWhole, tally.whole},
                 {BarPart::kCutApart, tally.cut_apart},
                 {BarPart::kNotHighlighted, tally.not_highlighted}};
    // A kNoCut part exists only when nonzero, so the legend, built from the parts present, names
    // it only when some bar has it.
    if (tally.no_cut > 0) bar.parts.emplace_back(BarPart::kNoCut, tally.no_cut);
    bar.tip = bar.label + "：" + std::to_string(tally.titles) + " 个标题含有它；整词 " +
              std::to_string(tally.whole) + "，被切开 " + std::to_string(tally.cut_apart) + "，未命中 " +
              std::to_string(tally.not_highlighted) +
              (tally.no_cut > 0 ? "，无切分 " + std::to_string(tally.no_cut) : std::string()) +
              (tally.weak ? std::string("。") + kWeakKeywordNote : std::string());
    any = any || tally.titles > 0;
    keyword_series.bars.push_back(std::move(bar));
  }
  // The "more keywords" note wins over the "none found" note. That one is only said when no shown
  // keyword is in any title yet some titles are answered.
  if (tallies.size() > keywords) {
    keyword_series.note =
        "另有 " + std::to_string(tallies.size() - keywords) + " 个关键词，见“目标关键词”表。";
  } else if (!any && summary.answered() > 0) {
    keyword_series.note = "已回答的标题里没有这些关键词。";
  }
  series.push_back(std::move(keyword_series));
  return series;
}

long tick_step(long max, int most) {
  // Tries 1, 2, 5, 10, 20, 50 and so on until max / step is at most `most`. For example, max 37
  // with most 5 tries 37/1, 37/2 and 37/5 (too many), then 37/10 = 3, giving 10. Max 100 gives 20
  // (100/20 = 5).
  if (max <= 0 || most <= 0) return 0;
  for (long power = 1;; power *= 10) {
    for (const long factor : {1L, 2L, 5L}) {
      const long step = factor * power;
      if (max / step <= most) return step;
    }
  }
}

namespace {

// A value's place along a plot of `width` pixels that runs from 0 to max.
int along(long value, long max, int width) {
  if (max <= 0) return 0;
  // Rounded to the nearest pixel: value 3, max 7, width 100 gives 300/7 = 42.86, so 43.
  return static_cast<int>(std::lround(static_cast<double>(value) * width / static_cast<double>(max)));
}

}  // namespace

SummaryChart lay_out_chart(const std::vector<BarSeries>& series, const ChartStyle& style,
                           const MeasureText& measure) {
  SummaryChart chart;
  // Never narrower than both paddings plus the minimum plot width.
  chart.width = std::max(style.width, 2 * style.padding + style.min_plot_width);
  const int inner = chart.width - 2 * style.padding;
  // A row is tall enough for both the bar and a line of text.
  const int row_height = std::max(style.bar_height, style.line_height);
  int y = style.padding;

  for (const BarSeries& one : series) {
    ChartSection section;
    section.title = one.title;
    section.note = one.note;
    section.title_box = {style.padding, y, inner, style.line_height};
    y += style.line_height + style.text_gap;

    if (one.legend) {
      std::vector<BarPart> parts;
      for (const BarValues& bar : one.bars)
        for (const auto& [part, value] : bar.parts)
          if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
      // With line_height 18 the swatch is 12 pixels square, never under 4.
      const int swatch = std::max(style.line_height - 6, 4);
      int x = style.padding;
      for (const BarPart part : parts) {
        const int text_width = measure(bar_part_caption(part));
        const int entry = swatch + style.text_gap + text_width;
        // Wraps only when the entry is not first on its line, so an entry wider than the area
        // still sits alone on one line.
        if (x > style.padding && x + entry > style.padding + inner) {
          x = style.padding;
          y += style.line_height;
        }
        section.legend.push_back({part,
                                  {x, y + (style.line_height - swatch) / 2, swatch, swatch},
                                  {x + swatch + style.text_gap, y, text_width, style.line_height}});
        x += entry + 2 * style.text_gap;
      }
      // Earlier legend rows were advanced by the wrap; this steps past the last row.
      if (!parts.empty()) y += style.line_height + style.text_gap;
    }

    int label_width = 0;
    int value_width = 0;
    for (const BarValues& bar : one.bars) {
      label_width = std::max(label_width, measure(bar.label));
      value_width = std::max(value_width, measure(std::to_string(bar.total())));
      // axis_max is the largest total; if all are 0, along gives 0 and every bar has no length and
      // no ticks.
      section.axis_max = std::max(section.axis_max, bar.total());
    }
    label_width = std::min(label_width, style.max_label_width);
    const int plot_x = style.padding + label_width + style.text_gap;
    // What is left after the labels, a gap and the value column. Width 560, padding 10, label 120
    // and gap 6 give plot_x 136; value_width 30 then leaves 560 - 10 - 30 - 6 - 136 = 378.
    const int plot_width =
        std::max(chart.width - style.padding - value_width - style.text_gap - plot_x, style.min_plot_width);
    section.plot = {plot_x, y, plot_width, 0};

    for (const BarValues& values : one.bars) {
      ChartBar bar;
      bar.values = values;
      bar.label_box = {style.padding, y, label_width, row_height};
      const int bar_y = y + (row_height - style.bar_height) / 2;
      // Each segment runs between the rounded places of its two ends, so the segments meet without a gap
      // and the bar is as long as its total says.
      long before = 0;
      for (const auto& [part, value] : values.parts) {
        const int from = along(before, section.axis_max, plot_width);
        before += value;
        const int to = along(before, section.axis_max, plot_width);
        // A zero part, or one that rounds to no pixels, gets no segment but still moves `before`
        // on.
        if (value > 0 && to > from)
          bar.segments.push_back({part, value, {plot_x + from, bar_y, to - from, style.bar_height}});
      }
      // Taken from the full total, so the bar ends exactly where its last segment does.
      const int length = along(before, section.axis_max, plot_width);
      bar.bar_box = {plot_x, bar_y, length, style.bar_height};
      bar.value_text = std::to_string(before);
      bar.value_box = {plot_x + length + style.text_gap, y, value_width, row_height};
      section.bars.push_back(std::move(bar));
      y += row_height + style.bar_gap;
    }
    if (!one.bars.empty()) {
      // Covers the bar rows without the gap after the last one.
      section.plot.height = y - style.bar_gap - section.plot.y;
      const long step = tick_step(section.axis_max);
      // With axis_max 37 the ticks are 0, 10, 20 and 30; the top value itself gets a tick only
      // when it is a multiple of the step.
      for (long value = 0; step > 0 && value <= section.axis_max; value += step)
        section.ticks.push_back(
            {plot_x + along(value, section.axis_max, plot_width), value, std::to_string(value)});
      section.tick_text_y = y;
      y += style.line_height;
    }
    if (!section.note.empty()) {
      section.note_box = {style.padding, y, inner, style.line_height};
      y += style.line_height;
    }
    y += style.padding;
    chart.sections.push_back(std::move(section));
  }
  // Includes the padding above the first section and below each one.
  chart.height = y;
  return chart;
}

}  // namespace lexomir::ui
