/*
 * Draws a bar chart whose geometry comes wholly from lay_out_chart. The widget turns its font's
 * measurements into a ChartStyle, passes the series and a text-width callback, and keeps the
 * resulting SummaryChart of sections, ticks, bars and boxes. set_series and any change of width
 * lay the chart out again. paintEvent and image() both call draw(), so the picture on screen and
 * the copied picture come from one routine. Tooltips are found by testing the pointer's height
 * against each bar's row.
 */
#include "app/bar_chart_widget.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace lexomir::ui {
namespace {

QColor colour_of(BarPart part) {
  const ChartColour colour = bar_colour(part);
  return QColor(colour.red, colour.green, colour.blue);
}

QRect rect_of(const ChartRect& box) { return QRect(box.x, box.y, box.width, box.height); }

QString text_of(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

BarChartWidget::BarChartWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("summaryChart"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Laid out with an empty series at once, so that sizeHint and the minimum height have values
  // before any series is set.
  lay_out();
}

void BarChartWidget::set_series(std::vector<BarSeries> series) {
  series_ = std::move(series);
  lay_out();
  update();
}

void BarChartWidget::lay_out() {
  const QFontMetrics metrics(font());
  ChartStyle style;
  // The layout is never narrower than 240 pixels, whatever width the widget has.
  style.width = std::max(width(), 240);
  style.line_height = metrics.height();
  style.bar_height = std::max(metrics.height() - 2, 8);
  // The label column is capped at ten widths of a CJK character in this font; longer labels are
  // elided in draw().
  style.max_label_width = metrics.horizontalAdvance(QStringLiteral("汉")) * 10;
  // Widths come from the same font metrics as the heights, so the boxes fit the text that draw()
  // prints in the widget's font.
  chart_ = lay_out_chart(series_, style, [&metrics](const std::string& utf8) {
    return metrics.horizontalAdvance(text_of(utf8));
  });
  // Tall enough for every bar: a scroll area around it scrolls rather than squeezing them.
  if (minimumHeight() != chart_.height) setMinimumHeight(chart_.height);
}

QSize BarChartWidget::sizeHint() const { return QSize(chart_.width, chart_.height); }

void BarChartWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a change of width lays the chart out again; a change of height alone, such as one caused
  // by setMinimumHeight, does not.
  if (width() != chart_.width) lay_out();
}

void BarChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // WA_OpaquePaintEvent tells Qt that the widget paints every pixel, so this fill is what clears
  // the old content.
  painter.fillRect(rect(), Qt::white);
  draw(painter);
}

QImage BarChartWidget::image() const {
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels: a 600×400 chart at ratio 2 gives 1200×800. Setting the
  // ratio back lets draw() keep using logical coordinates.
  QImage picture(QSize(chart_.width, chart_.height) * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  // A painter on an image does not take the widget's font, so it is set here to match the font the
  // layout was measured with.
  painter.setFont(font());
  draw(painter);
  return picture;
}

void BarChartWidget::draw(QPainter& painter) const {
  const QFontMetrics metrics(painter.font());
  const QColor grid(225, 225, 225);
  const QColor quiet(110, 110, 110);
  QFont bold = painter.font();
  bold.setBold(true);
  for (const ChartSection& section : chart_.sections) {
    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(rect_of(section.title_box), Qt::AlignLeft | Qt::AlignVCenter, text_of(section.title));
    // The regular font comes back after the bold title, before the legend and labels are drawn.
    painter.setFont(font());

    for (const ChartLegendEntry& entry : section.legend) {
      painter.fillRect(rect_of(entry.swatch), colour_of(entry.part));
      painter.setPen(Qt::black);
      painter.drawText(rect_of(entry.text_box), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf8(bar_part_caption(entry.part)));
    }

    // Grid lines are drawn before the bars so that the bars cover them.
    painter.setPen(grid);
    for (const ChartTick& tick : section.ticks)
      painter.drawLine(tick.x, section.plot.y, tick.x, section.plot.y + section.plot.height);
    painter.setPen(quiet);
    for (const ChartTick& tick : section.ticks) {
      const QString text = text_of(tick.text);
      const int text_width = metrics.horizontalAdvance(text);
      // The label is centred on its tick in a box twice its width: a tick at x=100 with 30-pixel
      // text gets the box 70..130.
      painter.drawText(QRect(tick.x - text_width, section.tick_text_y, 2 * text_width, metrics.height()),
                       Qt::AlignCenter, text);
    }

    for (const ChartBar& bar : section.bars) {
      const QRect label = rect_of(bar.label_box);
      painter.setPen(bar.values.weak ? quiet : QColor(Qt::black));
      painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                       metrics.elidedText(text_of(bar.values.label), Qt::ElideRight, label.width()));
      for (const ChartSegment& segment : bar.segments)
        painter.fillRect(rect_of(segment.box), colour_of(segment.part));
      painter.setPen(Qt::black);
      painter.drawText(rect_of(bar.value_box), Qt::AlignLeft | Qt::AlignVCenter, text_of(bar.value_text));
    }

    if (!section.note.empty()) {
      painter.setPen(quiet);
      painter.drawText(rect_of(section.note_box), Qt::AlignLeft | Qt::AlignVCenter, text_of(section.note));
    }
  }
}

bool BarChartWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const QPoint at = static_cast<QHelpEvent*>(event)->pos();
  for (const ChartSection& section : chart_.sections) {
    for (const ChartBar& bar : section.bars) {
      const ChartRect& row = bar.label_box;
      // Only the height is tested, so the pointer anywhere along a bar's row, over its label, bar
      // or value, shows that bar's tip; the row's range is half-open.
      if (at.y() >= row.y && at.y() < row.y + row.height) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text_of(bar.values.tip), this);
        return true;
      }
    }
  }
  // Outside every bar row, any tip that is showing is hidden.
  QToolTip::hideText();
  event->ignore();
  return true;
}

}  // namespace lexomir::ui
