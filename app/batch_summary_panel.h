#pragma once
// What the cuts say across the batch, beside its table: the target keywords the user types, pastes or loads
// (one a line), the tables 目标关键词 and 词频 with the titles of the chosen row, and the bar chart. It
// follows the batch's table as answers arrive: each answer is added to the summary alone, and the views are
// refreshed a few times a second at most, and only while they show.
#include <QWidget>
#include <functional>

#include "window/batch_summary.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace lexomir::ui {

class BarChartWidget;
class BatchModel;
class KeywordSummaryModel;
class WordSummaryModel;

class BatchSummaryPanel : public QWidget {
 public:
  explicit BatchSummaryPanel(BatchModel& batch, QWidget* parent = nullptr);

  // The target keywords as the export and the views compare them (GBK); keywords still being typed are
  // taken first, so an export right after typing has them.
  const TextArray& keywords();
  const CutSummary& summary() const { return summary_.summary(); }

  // What the controls do, public so that tests can do it as a user would.
  void set_keywords_text(const QString& lines);  // and applies them at once
  void apply_keywords();
  bool load_keywords_file(const QString& path);
  void set_keyword_filter(const QString& text);
  void set_word_filter(const QString& text);
  // The chart on the clipboard as a picture.
  void copy_chart();
  // The views brought up to date now, rather than at the next tick.
  void refresh_now();
  QString note() const;

  BarChartWidget* chart() const { return chart_; }
  QTableView* keyword_view() const { return keyword_view_; }
  QTableView* word_view() const { return word_view_; }
  // The titles of the row chosen in 目标关键词 (keywords) or 词频.
  QListWidget* title_list(bool keywords) const { return keywords ? keyword_titles_ : word_titles_; }

  // A title of the lists double-clicked: its row in the batch's table.
  std::function<void(std::size_t row)> show_row;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void follow(BatchModel& batch);
  void schedule_refresh();
  void refresh_keywords();
  void refresh_words();
  void show_titles(bool keywords, int row);

  BatchModel& batch_;
  BatchSummary summary_;
  unsigned long shown_version_ = ~0UL;
  bool refresh_due_ = false;
  QString keyword_problem_;

  QPlainTextEdit* keyword_box_ = nullptr;
  QPushButton* load_keywords_ = nullptr;
  QTimer* keyword_timer_ = nullptr;
  QLabel* note_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  BarChartWidget* chart_ = nullptr;
  QPushButton* copy_chart_ = nullptr;
  QLineEdit* keyword_filter_ = nullptr;
  QLineEdit* word_filter_ = nullptr;
  QTableView* keyword_view_ = nullptr;
  QTableView* word_view_ = nullptr;
  QListWidget* keyword_titles_ = nullptr;
  QListWidget* word_titles_ = nullptr;
  KeywordSummaryModel* keyword_model_ = nullptr;
  WordSummaryModel* word_model_ = nullptr;
};

}  // namespace lexomir::ui
