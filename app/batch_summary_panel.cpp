/*
 * Builds and drives the summary panel: a keyword box, a chart tab, and two filterable tables, each
 * with a list of the titles behind its chosen row. The BatchSummary summary_ holds the counts.
 * follow() feeds it each changed batch row, or rebuilds it on a reset, and schedule_refresh then
 * redraws at most once per kRefreshMs, and only while the panel is visible. refresh_now pushes the
 * summary into the chart, both table models and the note, and records the summary's version in
 * shown_version_, so showEvent and copy_chart redraw only when that version is stale. Typed
 * keywords wait 400 ms on a single-shot timer before apply_keywords converts them to GBK and gives
 * them to the summary.
 */
#include "app/batch_summary_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/bar_chart_widget.h"
#include "app/batch_model.h"
#include "app/gbk_string.h"
#include "app/summary_models.h"
#include "batch/keyword_check.h"
#include "window/batch_titles.h"

namespace lexomir::ui {
namespace {

// Refreshing the views costs a few milliseconds on a batch of ten thousand titles: a few times a second is
// live enough to watch, and leaves the window free between answers.
constexpr int kRefreshMs = 250;
// A list longer than anyone reads is cut, and says so.
constexpr std::size_t kTitlesShown = 2000;

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QTableView* summary_view(QWidget* parent, const char* name, QAbstractItemModel* model) {
  auto* view = named(new QTableView(parent), name);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->horizontalHeader()->setStretchLastSection(true);
  // Row height is one text line plus 6 pixels.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  return view;
}

}  // namespace

BatchSummaryPanel::BatchSummaryPanel(BatchModel& batch, QWidget* parent) : QWidget(parent), batch_(batch) {
  setObjectName(QStringLiteral("batchSummary"));
  build();
  // Connected only after build(), because the handlers end in refreshes that use the views it
  // creates.
  follow(batch);
  // follow() reports only later changes, so the summary starts from the rows the batch already
  // holds.
  summary_.rebuild(batch_.rows());
  // Drawn at once, visible or not, so shown_version_ starts out equal to the summary's version.
  refresh_now();
}

void BatchSummaryPanel::build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* keyword_row = new QHBoxLayout;
  keyword_box_ = named(new QPlainTextEdit(this), "summaryKeywords");
  keyword_box_->setPlaceholderText(QStringLiteral("目标关键词，每行一个（可以粘贴，或载入文本文件）"));
  keyword_box_->setMaximumHeight(keyword_box_->fontMetrics().height() * 4 + 12);
  keyword_box_->setTabChangesFocus(true);
  load_keywords_ = named(new QPushButton(QStringLiteral("载入关键词(&K)…"), this), "summaryLoadKeywords");
  load_keywords_->setAutoDefault(false);
  load_keywords_->setToolTip(QStringLiteral("文本文件（每行一个关键词）、CSV 或 Excel 工作簿的一列"));
  keyword_row->addWidget(keyword_box_, 1);
  keyword_row->addWidget(load_keywords_, 0, Qt::AlignTop);
  layout->addLayout(keyword_row);

  note_ = named(new QLabel(this), "summaryNote");
  note_->setWordWrap(true);
  layout->addWidget(note_);

  tabs_ = named(new QTabWidget(this), "summaryTabs");
  layout->addWidget(tabs_, 1);

  auto* chart_page = new QWidget(tabs_);
  auto* chart_layout = new QVBoxLayout(chart_page);
  // Created without a parent; setWidget below hands it to the scroll area.
  chart_ = new BarChartWidget;
  auto* scroll = new QScrollArea(chart_page);
  // A resizable widget with no horizontal scroll bar takes the viewport's width, so the chart lays
  // itself out for that width. Its minimum height makes the area scroll vertically instead of
  // squeezing the bars.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(chart_);
  copy_chart_ = named(new QPushButton(QStringLiteral("复制图表(&G)"), chart_page), "summaryCopyChart");
  copy_chart_->setAutoDefault(false);
  copy_chart_->setToolTip(QStringLiteral("把图表作为图片放到剪贴板，可以粘贴到 Word、Excel 或聊天里"));
  auto* chart_buttons = new QHBoxLayout;
  chart_buttons->addStretch(1);
  chart_buttons->addWidget(copy_chart_);
  chart_layout->addWidget(scroll, 1);
  chart_layout->addLayout(chart_buttons);
  tabs_->addTab(chart_page, QStringLiteral("图表"));

  // Builds one table tab. filter, view and list are references to the member pointers, so each
  // call fills in that tab's members.
  const auto table_page = [this](const char* caption, const char* filter_name, QLineEdit*& filter,
                                 const char* view_name, QAbstractItemModel* model, QTableView*& view,
                                 const char* list_name, QListWidget*& list) {
    auto* page = new QWidget(tabs_);
    auto* page_layout = new QVBoxLayout(page);
    filter = named(new QLineEdit(page), filter_name);
    filter->setPlaceholderText(QStringLiteral("筛选：只显示含有这些字的词"));
    filter->setClearButtonEnabled(true);
    auto* split = new QSplitter(Qt::Vertical, page);
    view = summary_view(split, view_name, model);
    list = named(new QListWidget(split), list_name);
    list->setToolTip(QStringLiteral("双击一个标题，在表格里找到它"));
    // The splitter gives the table three parts of the space and the title list two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    page_layout->addWidget(filter);
    page_layout->addWidget(split, 1);
    tabs_->addTab(page, QString::fromUtf8(caption));
  };
  keyword_model_ = new KeywordSummaryModel(this);
  word_model_ = new WordSummaryModel(this);
  table_page("目标关键词", "summaryKeywordFilter", keyword_filter_, "summaryKeywordTable", keyword_model_,
             keyword_view_, "summaryKeywordTitles", keyword_titles_);
  table_page("词频", "summaryWordFilter", word_filter_, "summaryWordTable", word_model_, word_view_,
             "summaryWordTitles", word_titles_);
  keyword_view_->setColumnWidth(0, 120);
  word_view_->setColumnWidth(0, 120);

  keyword_timer_ = new QTimer(this);
  keyword_timer_->setSingleShot(true);
  keyword_timer_->setInterval(400);
  connect(keyword_timer_, &QTimer::timeout, this, [this] { apply_keywords(); });
  // Each edit restarts the timer, so keywords are applied 400 ms after the last keystroke rather
  // than at every one.
  connect(keyword_box_, &QPlainTextEdit::textChanged, keyword_timer_, qOverload<>(&QTimer::start));
  connect(load_keywords_, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("载入目标关键词"), QString(),
                                     QStringLiteral("关键词列表 (*.txt *.csv *.xlsx);;所有文件 (*)"), nullptr,
                                     QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) load_keywords_file(path);
  });
  connect(copy_chart_, &QPushButton::clicked, this, [this] { copy_chart(); });
  connect(keyword_filter_, &QLineEdit::textChanged, this, [this] { refresh_keywords(); });
  connect(word_filter_, &QLineEdit::textChanged, this, [this] { refresh_words(); });
  // Choosing a row fills the title list below that table; the flag tells show_titles which table
  // it was.
  connect(keyword_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { show_titles(true, current.row()); });
  connect(word_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { show_titles(false, current.row()); });
  for (QListWidget* list : {keyword_titles_, word_titles_}) {
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
      const QVariant row = item->data(Qt::UserRole);
      // The "…另有" item carries no row, and show_row may be unset; in either case a double-click
      // does nothing.
      if (show_row && row.isValid()) show_row(row.value<qulonglong>());
    });
  }
}

void BatchSummaryPanel::follow(BatchModel& batch) {
  // Every change of the batch's table reaches the summary: an answer as the one row it changed, a new set
  // of titles as a reset.
  connect(&batch, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
            // Each row in the changed range is added to the summary on its own, and the redraw is
            // left to the throttle.
            for (int row = top_left.row(); row <= bottom_right.row(); ++row)
              summary_.row_changed(batch_.rows(), static_cast<std::size_t>(row));
            schedule_refresh();
          });
  connect(&batch, &QAbstractItemModel::modelReset, this, [this] {
    // A new set of titles replaces the whole summary.
    summary_.rebuild(batch_.rows());
    schedule_refresh();
  });
}

void BatchSummaryPanel::schedule_refresh() {
  // Only one timer is pending at a time: fifty answers arriving within 250 ms share a single
  // redraw.
  if (refresh_due_) return;
  refresh_due_ = true;
  QTimer::singleShot(kRefreshMs, this, [this] {
    // Cleared before the visibility check, so the next change can schedule again. A hidden panel
    // is left stale, and showEvent catches up when it is shown.
    refresh_due_ = false;
    // Hidden, it only keeps count; it draws when it is shown.
    if (isVisible()) refresh_now();
  });
}

void BatchSummaryPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_version_ != summary_.version()) refresh_now();
}

void BatchSummaryPanel::refresh_now() {
  // Recorded first, so everything drawn below belongs to this version.
  shown_version_ = summary_.version();
  chart_->set_series(chart_series(summary_.summary()));
  refresh_keywords();
  refresh_words();

  // The note counts only answered titles; rows that failed or have no answer yet are listed apart
  // from them.
  const UncountedRows left_out = uncounted_rows(batch_.rows());
  QString text = QStringLiteral("汇总了 %1 个已回答的标题").arg(summary_.summary().answered());
  if (left_out.failed > 0) text += QStringLiteral("；%1 个失败、被拦截或跳过的没有计入").arg(left_out.failed);
  if (left_out.unanswered > 0) text += QStringLiteral("；%1 个还没有分词").arg(left_out.unanswered);
  text += QStringLiteral("。");
  if (!keyword_problem_.isEmpty()) text += keyword_problem_;
  note_->setText(text);
}

void BatchSummaryPanel::refresh_keywords() {
  const int chosen = keyword_view_->currentIndex().row();
  // The chosen keyword is remembered by its text, because the refresh can move it to another row
  // or filter it out. No choice, or no tally for the row, leaves it empty and skips the search
  // below.
  const Text was =
      chosen >= 0 && keyword_model_->tally(chosen) ? keyword_model_->tally(chosen)->keyword : Text();
  keyword_model_->refresh(summary_.summary(), to_gbk(keyword_filter_->text()));
  // If the keyword is still listed, it is made current again and the function returns. Otherwise
  // show_titles is called with row -1, meaning no row.
  for (int row = 0; !was.empty() && row < keyword_model_->rowCount(); ++row) {
    if (keyword_model_->tally(row)->keyword == was) {
      keyword_view_->setCurrentIndex(keyword_model_->index(row, 0));
      return;
    }
  }
  show_titles(true, -1);
}

void BatchSummaryPanel::refresh_words() {
  const int chosen = word_view_->currentIndex().row();
  const Text was = chosen >= 0 && word_model_->tally(chosen) ? word_model_->tally(chosen)->word : Text();
  word_model_->refresh(summary_.summary(), to_gbk(word_filter_->text()));
  // The chosen word stays chosen as the counts move it up the list.
  for (int row = 0; !was.empty() && row < word_model_->rowCount(); ++row) {
    if (word_model_->tally(row)->word == was) {
      word_view_->setCurrentIndex(word_model_->index(row, 0));
      return;
    }
  }
  show_titles(false, -1);
}

void BatchSummaryPanel::show_titles(bool keywords, int row) {
  QListWidget* list = keywords ? keyword_titles_ : word_titles_;
  const std::vector<SummaryTitle> titles = keywords ? keyword_model_->titles(summary_.summary(), row)
                                                    : word_model_->titles(summary_.summary(), row);
  list->clear();
  // Each item keeps its batch row in UserRole for the double-click. With 2500 titles, 2000 are
  // listed, followed by "…另有 500 个标题".
  for (std::size_t i = 0; i < titles.size() && i < kTitlesShown; ++i) {
    auto* item = new QListWidgetItem(titles[i].text, list);
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(titles[i].row));
  }
  if (titles.size() > kTitlesShown)
    new QListWidgetItem(QStringLiteral("…另有 %1 个标题").arg(titles.size() - kTitlesShown), list);
}

const TextArray& BatchSummaryPanel::keywords() {
  // A pending timer means the box holds keywords not yet applied; applying them now makes the
  // returned list match the box.
  if (keyword_timer_->isActive()) apply_keywords();
  return summary_.keywords();
}

void BatchSummaryPanel::set_keywords_text(const QString& lines) {
  keyword_box_->setPlainText(lines);
  // setPlainText starts the timer through textChanged; apply_keywords stops it, so the keywords
  // are applied once and at once.
  apply_keywords();
}

void BatchSummaryPanel::apply_keywords() {
  // Stopping the timer here matters when this is called directly, so that the same text is not
  // applied a second time.
  keyword_timer_->stop();
  // Compared as the search compares them, in GBK: a character GBK has no place for reaches the search as
  // "?", and is said rather than silently matched that way.
  const QStringList lines = keyword_box_->toPlainText().split(QLatin1Char('\n'));
  QStringList lossy;
  for (const QString& line : lines) {
    const QString keyword = line.trimmed();
    // A keyword that does not survive the round trip through GBK unchanged is one the search would
    // see with "?" in it.
    if (!keyword.isEmpty() && from_gbk(to_gbk(keyword)) != keyword) lossy << keyword;
  }
  keyword_problem_ = lossy.isEmpty()
                         ? QString()
                         : QStringLiteral("关键词“%1”里有 GBK 没有的字，百度收到的是“?”，按“?”比较。")
                               .arg(lossy.join(QStringLiteral("”“")));
  TextArray keywords = keyword_list(to_gbk(keyword_box_->toPlainText()));
  // With the list unchanged, the counts are not recomputed, but the note is still redrawn because
  // keyword_problem_ may have changed.
  if (keywords == summary_.keywords()) {
    refresh_now();
    return;
  }
  summary_.set_keywords(std::move(keywords), batch_.rows());
  refresh_now();
}

bool BatchSummaryPanel::load_keywords_file(const QString& path) {
  // Keyword files are read like title files, one entry to a line. The path is passed in the local
  // 8-bit encoding.
  const TitleList list = read_titles_file(QFile::encodeName(path).toStdString());
  if (!list.ok) {
    // The error stays in the note until the next refresh_now rewrites it.
    note_->setText(QStringLiteral("无法载入 %1：%2")
                       .arg(QFileInfo(path).fileName(), QString::fromStdString(list.error)));
    return false;
  }
  QStringList lines;
  for (const std::string& keyword : list.titles) lines << QString::fromStdString(keyword);
  // Goes through the box, so the loaded keywords are shown there and applied at once.
  set_keywords_text(lines.join(QLatin1Char('\n')));
  return true;
}

void BatchSummaryPanel::set_keyword_filter(const QString& text) { keyword_filter_->setText(text); }
void BatchSummaryPanel::set_word_filter(const QString& text) { word_filter_->setText(text); }

void BatchSummaryPanel::copy_chart() {
  // The panel may be hidden and stale, so the chart is brought up to date before it is copied.
  if (shown_version_ != summary_.version()) refresh_now();
  QApplication::clipboard()->setImage(chart_->image());
  // This message replaces the counts until the next refresh_now.
  note_->setText(QStringLiteral("图表已复制为图片，可以粘贴到报告里。"));
}

QString BatchSummaryPanel::note() const { return note_->text(); }

}  // namespace lexomir::ui
