/*
 * Builds the batch window's controls and forwards each user action to a BatchSession, which holds
 * the rows and decides what is enabled and what is said. The window is also that session's
 * BatchView, so the session reports back through say, rows_changed, rows_reset, state_changed,
 * show_columns and ask. It schedules its own work through post and post_after. The table shows a
 * BatchModel built over the session's rows, and the summary panel reads the same model. Paths
 * cross to the session in the file system's encoding. The session must exist before the model and
 * controls, and the model must be detached before the session goes.
 */
#include "app/batch_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/batch_summary_panel.h"
#include "platform/inet/cookie_file.h"

#include "app/batch_table.h"
#include "app/file_dialogs.h"
#include "app/row_follower.h"
#include "platform/folders/folders.h"
#include "window/batch_captions.h"
#include "window/batch_reasons.h"
#include "window/captions.h"

namespace lexomir::ui {
namespace {

// setAutoDefault(false) keeps Enter in a text box from pressing a button. The object name lets the
// widget be found by name, for example with findChild.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setAutoDefault(false);
  return made;
}

// Sets the object name and hands the widget back, so it can be made, named and stored in one
// expression.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Given to the session as after_run, so the cookie file at its default place is written then.
void save_cookies() { platform::save_cookie_file(platform::default_cookie_file()); }

// Paths go to the core as the file system names them.
std::string path_of(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// dialog_folder_ gets the data folder and the documents folder, falling back to the system's
// documents folder when config leaves documents empty.
BatchWindow::BatchWindow(BatchWindowConfig config, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dialog_folder_(config.data_folder,
                     config.documents.empty() ? platform::documents_folder() : config.documents) {
  setWindowTitle(QString::fromUtf8(kBatchWindowCaption));
  setWindowIcon(QIcon(QStringLiteral(":/lexomir/lexomir.png")));
  // The main window ends the program when it closes; this one does not.
  setAttribute(Qt::WA_QuitOnClose, false);
  BatchSessionConfig session;
  session.host = std::move(config.host);
  // Moving out of config is only done after dialog_folder_ has read data_folder in the initialiser
  // list.
  session.data_folder = std::move(config.data_folder);
  session.after_run = save_cookies;
  // The session gets this window as its view. The model is built over the session's rows, so the
  // session comes first. build_controls needs the model for the table and the summary.
  session_ = std::make_unique<BatchSession>(std::move(session), static_cast<BatchView&>(*this));
  model_ = std::make_unique<BatchModel>(session_->batch_rows());
  build_controls();
  // Sets the first enabled states and progress text from the still empty session.
  update_buttons();
  update_progress();
}

BatchWindow::~BatchWindow() {
  // The session lets its run go before the table loses its rows.
  table_->setModel(nullptr);
  session_.reset();
}

// Stacks, top to bottom: the source row, the settings row, the table with its summary, the
// progress row, the button row and the note. It then connects each button to the matching public
// method, so a click and a direct call run the same code.
void BatchWindow::build_controls() {
  auto* layout = new QVBoxLayout(this);

  auto* source_row = new QHBoxLayout;
  import_ = button(this, "batchImport", QString::fromUtf8(kBatchImportCaption));
  import_->setToolTip(QStringLiteral(
      "文本文件（每行一个标题）、CSV、制表符分隔的文本或 Excel 工作簿（.xlsx），按列读取，可以选择列"));
  paste_ = button(this, "batchPaste", QString::fromUtf8(kBatchPasteCaption));
  paste_->setToolTip(QString::fromUtf8(kBatchPasteTip));
  column_ = named(new QComboBox(this), "batchColumn");
  // Stays disabled until show_columns or update_buttons enables it from the session's column flag.
  column_->setEnabled(false);
  column_->setMinimumContentsLength(12);
  source_row->addWidget(import_);
  source_row->addWidget(paste_);
  source_row->addWidget(new QLabel(QString::fromUtf8(kBatchColumnLabel), this));
  source_row->addWidget(column_);
  source_row->addStretch(1);
  layout->addLayout(source_row);

  auto* settings_row = new QHBoxLayout;
  method_ = named(new QComboBox(this), "batchMethod");
  method_->addItem(QString::fromUtf8(kZhidaoCaption));
  method_->addItem(QString::fromUtf8(kSearchCaption));
  proxies_ = named(new QLineEdit(this), "batchProxies");
  proxies_->setPlaceholderText(QString::fromUtf8(kBatchProxiesCue));
  delay_ = named(new QDoubleSpinBox(this), "batchDelay");
  // Delay from 0 to 600 seconds in steps of half a second, with one decimal shown.
  delay_->setRange(0, 600);
  delay_->setDecimals(1);
  delay_->setSingleStep(0.5);
  delay_->setValue(kDefaultBatchDelaySeconds);
  delay_->setSuffix(QStringLiteral(" 秒"));
  jobs_ = named(new QSpinBox(this), "batchJobs");
  jobs_->setRange(1, kMaxJobs);
  // Starts at the default BatchOptions job count and allows 1 to kMaxJobs.
  jobs_->setValue(BatchOptions{}.jobs);
  auto* method_label = new QLabel(QString::fromUtf8(kBatchMethodLabel), this);
  method_label->setBuddy(method_);
  settings_row->addWidget(method_label);
  settings_row->addWidget(method_);
  settings_row->addWidget(new QLabel(QString::fromUtf8(kBatchProxiesLabel), this));
  settings_row->addWidget(proxies_, 1);
  settings_row->addWidget(new QLabel(QString::fromUtf8(kBatchDelayLabel), this));
  settings_row->addWidget(delay_);
  settings_row->addWidget(new QLabel(QString::fromUtf8(kBatchJobsLabel), this));
  settings_row->addWidget(jobs_);
  layout->addLayout(settings_row);

  table_ = named(new QTableView(this), "batchTable");
  table_->setModel(model_.get());
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  style_batch_table(table_);
  // Tells the follower which rows are being asked now. The bounds check comes first, so a table
  // row beyond the session's rows is answered false rather than read.
  new RowFollower(table_, [this](int row) {
    return row < static_cast<int>(session_->rows().size()) &&
           session_->rows()[static_cast<std::size_t>(row)].state == RowState::kAsking;
  });
  // The summary follows the table's rows by itself; it sits beside them, shown on demand.
  auto* split = named(new QSplitter(Qt::Horizontal, this), "batchSplit");
  split->addWidget(table_);
  summary_ = new BatchSummaryPanel(*model_, split);
  // Choosing a row in the summary selects the same row in the table.
  summary_->show_row = [this](std::size_t row) { table_->selectRow(static_cast<int>(row)); };
  // Hidden at first; the checkable summary button's toggled signal shows and hides it.
  summary_->hide();
  split->addWidget(summary_);
  layout->addWidget(split, 1);

  auto* progress_row = new QHBoxLayout;
  progress_ = named(new QProgressBar(this), "batchProgress");
  progress_->setTextVisible(false);
  progress_text_ = named(new QLabel(this), "batchProgressText");
  // Wide enough for its longest text, so that a new count never changes the window's layout.
  progress_text_->setMinimumWidth(progress_text_->fontMetrics().horizontalAdvance(
      QStringLiteral("已完成 00000 / 00000 · 每分钟 000.0 个 · 剩余约 00:00:00")));
  progress_row->addWidget(progress_, 1);
  progress_row->addWidget(progress_text_);
  layout->addLayout(progress_row);

  auto* button_row = new QHBoxLayout;
  start_ = button(this, "batchStart", QString::fromUtf8(kBatchStartCaption));
  pause_ = button(this, "batchPause", QStringLiteral("暂停(&P)"));
  stop_ = button(this, "batchStop", QString::fromUtf8(kBatchStopCaption));
  retry_ = button(this, "batchRetry", QString::fromUtf8(kBatchRetryCaption));
  export_xlsx_ = button(this, "batchExportXlsx", QString::fromUtf8(kBatchExportWorkbookCaption));
  export_csv_ = button(this, "batchExportCsv", QString::fromUtf8(kBatchExportCsvCaption));
  copy_ = button(this, "batchCopy", QString::fromUtf8(kBatchCopyCaption));
  // Start, pause, stop and retry sit on the left; the summary, export and copy buttons sit on the
  // right, past the stretch.
  for (QPushButton* each : {start_, pause_, stop_, retry_}) button_row->addWidget(each);
  button_row->addStretch(1);
  summary_button_ = button(this, "batchSummaryToggle", QStringLiteral("汇总(&Z)"));
  summary_button_->setCheckable(true);
  summary_button_->setToolTip(QStringLiteral("目标关键词、词频和图表：百度把哪些词切开了"));
  connect(summary_button_, &QPushButton::toggled, summary_, &QWidget::setVisible);
  for (QPushButton* each : {summary_button_, export_xlsx_, export_csv_, copy_}) button_row->addWidget(each);
  layout->addLayout(button_row);

  note_ = named(new QLabel(this), "batchNote");
  note_->setWordWrap(true);
  note_->setText(QString::fromUtf8(kBatchFirstNote));
  layout->addWidget(note_);

  connect(import_, &QPushButton::clicked, this, [this] {
    const QString path = ask_file_to_open(this, dialog_folder_, QString::fromUtf8(kBatchImportTitle),
                                          QStringLiteral("标题列表 (*.txt *.csv *.xlsx);;所有文件 (*)"));
    if (!path.isEmpty()) open_file(path);
  });
  connect(paste_, &QPushButton::clicked, this, [this] { paste_titles(); });
  // activated fires on a user's choice, not when show_columns refills the box and sets its index,
  // so refilling does not ask the session for a column again.
  connect(column_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) session_->choose_column(static_cast<std::size_t>(index));
  });
  connect(start_, &QPushButton::clicked, this, [this] { start(); });
  connect(pause_, &QPushButton::clicked, this, [this] { pause_or_go_on(); });
  connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
  connect(retry_, &QPushButton::clicked, this, [this] { retry_failed(); });
  connect(export_xlsx_, &QPushButton::clicked, this, [this] {
    const QString path =
        ask_file_to_save(this, dialog_folder_, QString::fromUtf8(kBatchExportWorkbookTitle),
                         QStringLiteral("分词结果.xlsx"), QStringLiteral("Excel 工作簿 (*.xlsx)"));
    // The ending is appended when the chosen name does not end in lower-case ".xlsx", since that
    // comparison is case-sensitive.
    if (!path.isEmpty()) export_workbook_to(path.endsWith(QStringLiteral(".xlsx")) ? path : path + ".xlsx");
  });
  connect(export_csv_, &QPushButton::clicked, this, [this] {
    const QString path = ask_file_to_save(this, dialog_folder_, QString::fromUtf8(kBatchExportCsvTitle),
                                          QStringLiteral("分词结果.csv"), QStringLiteral("CSV 文件 (*.csv)"));
    // The CSV path is passed as chosen, with no ending added.
    if (!path.isEmpty()) export_csv_to(path);
  });
  connect(copy_, &QPushButton::clicked, this, [this] { copy_selected(); });
  // The platform's copy and paste keys act on the table only while it has focus, so in the proxies
  // box they still copy and paste its text.
  auto* copy_keys = new QShortcut(QKeySequence::Copy, table_);
  copy_keys->setContext(Qt::WidgetShortcut);
  connect(copy_keys, &QShortcut::activated, this, [this] { copy_selected(); });
  auto* paste_keys = new QShortcut(QKeySequence::Paste, table_);
  paste_keys->setContext(Qt::WidgetShortcut);
  connect(paste_keys, &QShortcut::activated, this, [this] { paste_titles(); });
  resize(1100, 600);
}

void BatchWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // offered_ limits the kept-batch offer to the first show; showing the window again after hiding
  // it skips the offer.
  if (offered_) return;
  offered_ = true;
  // After the window shows, so that the question sits over it.
  QTimer::singleShot(0, this, [this] {
    // The offer is made only when no titles have been taken in by then.
    if (session_->rows().empty()) session_->offer_kept_batch();
  });
}

void BatchWindow::closeEvent(QCloseEvent* event) {
  // When the session refuses, the event is ignored and the window stays open; otherwise the
  // session is told before Qt closes the widget.
  if (!session_->may_close()) {
    event->ignore();
    return;
  }
  session_->closed();
  QWidget::closeEvent(event);
}

bool BatchWindow::import_file(const QString& path, std::optional<std::size_t> column) {
  return session_->import_file(path_of(path), column);
}

void BatchWindow::open_file(const QString& path) { session_->open_file(path_of(path)); }

// toStdString gives the text as UTF-8, the form the session takes titles in.
bool BatchWindow::import_lines(const QString& text) { return session_->import_text(text.toStdString()); }

void BatchWindow::paste_titles() { session_->paste(QApplication::clipboard()->text().toStdString()); }

bool BatchWindow::export_workbook_to(const QString& path) {
  // The summary's keywords go into the workbook even when the panel is hidden.
  return session_->export_workbook(path_of(path), summary_->keywords());
}

bool BatchWindow::export_csv_to(const QString& path) { return session_->export_csv(path_of(path)); }

// selectedIndexes has one entry per selected cell, so a row selected across several columns
// appears several times. The list is passed on as it is. The clipboard is left alone when
// copy_rows gives nothing.
void BatchWindow::copy_selected() {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedIndexes()) {
    rows.push_back(static_cast<std::size_t>(index.row()));
  }
  if (const std::optional<std::string> text = session_->copy_rows(rows)) {
    QApplication::clipboard()->setText(QString::fromStdString(*text));
  }
}

void BatchWindow::set_method(BatchMethod method) {
  // Index 1 is the second item added, kSearchCaption, and stands for kHighlight; any other method
  // selects index 0. choices() reverses this mapping.
  method_->setCurrentIndex(method == BatchMethod::kHighlight ? 1 : 0);
}
void BatchWindow::set_proxies(const QString& text) { proxies_->setText(text); }
void BatchWindow::set_delay(double seconds) { delay_->setValue(seconds); }
void BatchWindow::set_jobs(int jobs) { jobs_->setValue(jobs); }

QString BatchWindow::note() const { return note_->text(); }
QString BatchWindow::progress_text() const { return progress_text_->text(); }

void BatchWindow::say(const std::string& text) { note_->setText(QString::fromStdString(text)); }

void BatchWindow::rows_changed(std::size_t first, std::size_t last) { model_->changed(first, last); }

void BatchWindow::rows_reset() { model_->reset(); }

void BatchWindow::state_changed() {
  update_buttons();
  update_progress();
}

void BatchWindow::show_columns(const std::vector<std::string>& names, std::size_t current) {
  column_->clear();
  for (const std::string& name : names) column_->addItem(QString::fromStdString(name));
  // clear() leaves the index at -1, so the current index is only set when there are names. Whether
  // the box is enabled follows the session's current button flags.
  if (!names.empty()) column_->setCurrentIndex(static_cast<int>(current));
  column_->setEnabled(session_->buttons().column);
}

BatchChoices BatchWindow::choices() const {
  BatchChoices choices;
  choices.method = method_->currentIndex() == 1 ? BatchMethod::kHighlight : BatchMethod::kKeywords;
  choices.proxies = proxies_->text().toStdString();
  choices.delay_seconds = delay_->value();
  choices.jobs = jobs_->value();
  return choices;
}

void BatchWindow::show_choices(const BatchChoices& choices) {
  set_method(choices.method);
  proxies_->setText(QString::fromStdString(choices.proxies));
  delay_->setValue(choices.delay_seconds);
  jobs_->setValue(choices.jobs);
}

bool BatchWindow::ask(const std::string& question) {
  const QString text = QString::fromStdString(question);
  // When answer_question is set, it answers in place of the modal box. With the box, anything but
  // Yes, closing it included, counts as false.
  if (answer_question) return answer_question(text);
  return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
}

void BatchWindow::post(std::function<void()> work) {
  // The work is queued on the window's event loop and runs later on the window's thread, even when
  // posted from another thread. It is dropped if the window is destroyed first.
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void BatchWindow::post_after(int milliseconds, std::function<void()> work) {
  // The timer is tied to the window, so the work does not run once the window is gone.
  QTimer::singleShot(milliseconds, this, std::move(work));
}

void BatchWindow::update_progress() {
  const BatchProgress progress = session_->progress();
  // The range's top is at least 1, because a range of 0 to 0 makes the bar a busy indicator; an
  // empty batch therefore shows an empty bar.
  progress_->setRange(0, std::max(static_cast<int>(progress.total), 1));
  progress_->setValue(static_cast<int>(progress.done));
  progress_text_->setText(QString::fromStdString(progress.text));
}

void BatchWindow::update_buttons() {
  const ButtonStates states = session_->buttons();
  start_->setEnabled(states.start);
  pause_->setEnabled(states.pause);
  // The pause button's caption comes from the session along with its enabled state.
  pause_->setText(QString::fromStdString(states.pause_caption));
  stop_->setEnabled(states.stop);
  retry_->setEnabled(states.retry);
  import_->setEnabled(states.import);
  // Paste follows the same import flag as the import button.
  paste_->setEnabled(states.import);
  column_->setEnabled(states.column);
  export_xlsx_->setEnabled(states.export_workbook);
  export_csv_->setEnabled(states.export_csv);
  copy_->setEnabled(states.copy);
}

}  // namespace lexomir::ui
