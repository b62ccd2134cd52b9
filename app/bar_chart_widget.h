#pragma once
// The summary's bar chart drawn with QPainter from the window core's layout, so that it is the same picture
// the Win32 window draws with GDI. It lays itself out again for every width it is given, and copies as a
// picture that pastes into a report.
#include <QImage>
#include <QWidget>
#include <vector>

#include "window/summary_chart.h"

namespace lexomir::ui {

class BarChartWidget : public QWidget {
 public:
  explicit BarChartWidget(QWidget* parent = nullptr);

  void set_series(std::vector<BarSeries> series);
  const SummaryChart& chart() const { return chart_; }
  std::size_t bar_count() const { return chart_.bar_count(); }
  // The whole chart on white, at the screen's pixel density, whatever part of it is scrolled into view.
  QImage image() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void lay_out();
  void draw(QPainter& painter) const;

  std::vector<BarSeries> series_;
  SummaryChart chart_;
};

}  // namespace lexomir::ui
