#include "app/batch_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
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
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <set>

#include "app/gbk_string.h"
#include "batch/proxy_list.h"
#include "platform/inet/cookie_file.h"
#include "window/batch_export.h"
#include "window/batch_import_sniff.h"
#include "window/batch_import_titles.h"
#include "window/batch_titles.h"

namespace lexomir::ui {
namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setAutoDefault(false);
  return made;
}

template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QString duration_text(double seconds) {
  const qint64 whole = static_cast<qint64>(seconds + 0.5);
  if (whole >= 3600) {
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
  }
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Why the engine stopped a batch by itself, told the user's way.
QString stop_reason(BatchStopCause cause) {
  switch (cause) {
    case BatchStopCause::kBlocked:
      return QStringLiteral("连续几个标题被百度拦截，批量分词已停止；请稍后再继续，或换一个代理。");
    case BatchStopCause::kProxiesAside:
      return QStringLiteral("所有代理都不可用，批量分词已停止。");
    default:
      return QStringLiteral("批量分词已停止。");
  }
}

void save_cookies() { platform::save_cookie_file(platform::default_cookie_file()); }

}  // namespace

BatchWindow::BatchWindow(BatchWindowConfig config, QWidget* parent)
    : QWidget(parent, Qt::Window), config_(std::move(config)), keep_(config_.data_folder), model_(this) {
  setWindowTitle(QStringLiteral("批量分词 - Lexomir"));
  setWindowIcon(QIcon(QStringLiteral(":/lexomir/lexomir.png")));
  // The main window ends the program when it closes; this one does not.
  setAttribute(Qt::WA_QuitOnClose, false);
  build_controls();
  update_buttons();
  update_progress();
}

BatchWindow::~BatchWindow() {
  // An import under way reads on; told to stop, it ends at its next step and hands nothing on.
  if (import_stop_) import_stop_->store(true);
}

void BatchWindow::build_controls() {
  auto* layout = new QVBoxLayout(this);

  auto* source_row = new QHBoxLayout;
  import_ = button(this, "batchImport", QStringLiteral("导入文件(&I)…"));
  import_->setToolTip(QStringLiteral(
      "文本文件（每行一个标题）、CSV、制表符分隔的文本或 Excel 工作簿（.xlsx），按列读取，可以选择列"));
  paste_ = button(this, "batchPaste", QStringLiteral("粘贴标题(&V)"));
  paste_->setToolTip(QStringLiteral("把剪贴板里的文字作为标题，每行一个"));
  column_ = named(new QComboBox(this), "batchColumn");
  column_->setEnabled(false);
  column_->setMinimumContentsLength(12);
  source_row->addWidget(import_);
  source_row->addWidget(paste_);
  source_row->addWidget(new QLabel(QStringLiteral("Excel 列："), this));
  source_row->addWidget(column_);
  source_row->addStretch(1);
  layout->addLayout(source_row);

  auto* settings_row = new QHBoxLayout;
  method_ = named(new QComboBox(this), "batchMethod");
  method_->addItem(QStringLiteral("百度知道分词(需要代理)"));
  method_->addItem(QStringLiteral("百度搜索分词(无需代理)"));
  proxies_ = named(new QLineEdit(this), "batchProxies");
  proxies_->setPlaceholderText(QStringLiteral("IP地址:端口号，多个代理用空格或逗号隔开，轮流使用"));
  delay_ = named(new QDoubleSpinBox(this), "batchDelay");
  delay_->setRange(0, 600);
  delay_->setDecimals(1);
  delay_->setSingleStep(0.5);
  delay_->setValue(kDefaultBatchDelaySeconds);
  delay_->setSuffix(QStringLiteral(" 秒"));
  jobs_ = named(new QSpinBox(this), "batchJobs");
  jobs_->setRange(1, kMaxJobs);
  jobs_->setValue(BatchOptions{}.jobs);
  auto* method_label = new QLabel(QStringLiteral("分词方式(&M)："), this);
  method_label->setBuddy(method_);
  settings_row->addWidget(method_label);
  settings_row->addWidget(method_);
  settings_row->addWidget(new QLabel(QStringLiteral("代理："), this));
  settings_row->addWidget(proxies_, 1);
  settings_row->addWidget(new QLabel(QStringLiteral("间隔："), this));
  settings_row->addWidget(delay_);
  settings_row->addWidget(new QLabel(QStringLiteral("同时："), this));
  settings_row->addWidget(jobs_);
  layout->addLayout(settings_row);

  table_ = named(new QTableView(this), "batchTable");
  table_->setModel(&model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(BatchModel::kTitle, 200);
  table_->setColumnWidth(BatchModel::kResult, 220);
  table_->setColumnWidth(BatchModel::kCut, 380);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  layout->addWidget(table_, 1);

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
  start_ = button(this, "batchStart", QStringLiteral("开始(&S)"));
  pause_ = button(this, "batchPause", QStringLiteral("暂停(&P)"));
  stop_ = button(this, "batchStop", QStringLiteral("停止(&T)"));
  retry_ = button(this, "batchRetry", QStringLiteral("重试失败的(&R)"));
  export_xlsx_ = button(this, "batchExportXlsx", QStringLiteral("导出 Excel(&E)…"));
  export_csv_ = button(this, "batchExportCsv", QStringLiteral("导出 CSV(&C)…"));
  copy_ = button(this, "batchCopy", QStringLiteral("复制选中行(&Y)"));
  for (QPushButton* each : {start_, pause_, stop_, retry_}) button_row->addWidget(each);
  button_row->addStretch(1);
  for (QPushButton* each : {export_xlsx_, export_csv_, copy_}) button_row->addWidget(each);
  layout->addLayout(button_row);

  note_ = named(new QLabel(this), "batchNote");
  note_->setWordWrap(true);
  note_->setText(QStringLiteral("导入文件或粘贴标题（每行一个），然后点“开始”。"));
  layout->addWidget(note_);

  connect(import_, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("导入标题"), QString(),
                                     QStringLiteral("标题列表 (*.txt *.csv *.xlsx);;所有文件 (*)"), nullptr,
                                     QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty() && may_replace_answers()) import_in_background(path, std::nullopt);
  });
  connect(paste_, &QPushButton::clicked, this, [this] {
    if (may_replace_answers()) paste_titles();
  });
  connect(column_, &QComboBox::activated, this, [this](int index) {
    if (!imported_path_.isEmpty() && index >= 0 && may_replace_answers()) {
      import_in_background(imported_path_, static_cast<std::size_t>(index));
    }
  });
  connect(start_, &QPushButton::clicked, this, [this] { start(); });
  connect(pause_, &QPushButton::clicked, this, [this] { pause_or_go_on(); });
  connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
  connect(retry_, &QPushButton::clicked, this, [this] { retry_failed(); });
  connect(export_xlsx_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出 Excel"), QStringLiteral("分词结果.xlsx"),
        QStringLiteral("Excel 工作簿 (*.xlsx)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) export_workbook_to(path.endsWith(QStringLiteral(".xlsx")) ? path : path + ".xlsx");
  });
  connect(export_csv_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出 CSV"), QStringLiteral("分词结果.csv"), QStringLiteral("CSV 文件 (*.csv)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) export_csv_to(path);
  });
  connect(copy_, &QPushButton::clicked, this, [this] { copy_selected(); });
  auto* copy_keys = new QShortcut(QKeySequence::Copy, table_);
  copy_keys->setContext(Qt::WidgetShortcut);
  connect(copy_keys, &QShortcut::activated, this, [this] { copy_selected(); });
  auto* paste_keys = new QShortcut(QKeySequence::Paste, table_);
  paste_keys->setContext(Qt::WidgetShortcut);
  connect(paste_keys, &QShortcut::activated, this, [this] { paste_titles(); });
  resize(980, 600);
}

void BatchWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (offered_) return;
  offered_ = true;
  // After the window shows, so that the question sits over it.
  QTimer::singleShot(0, this, [this] {
    if (model_.rows().empty()) offer_kept_batch();
  });
}

void BatchWindow::closeEvent(QCloseEvent* event) {
  // The run is let go: it finishes the title it is on without anyone waiting for it, and what was answered
  // is kept for the next window to go on from.
  run_.reset();
  running_ = false;
  QWidget::closeEvent(event);
}

bool BatchWindow::offer_kept_batch() {
  offered_ = true;
  if (running()) return false;
  std::optional<KeptBatch> kept = keep_.read();
  if (!kept || kept->unanswered() == 0) return false;
  const std::size_t unanswered = kept->unanswered();
  const bool go_on = ask_to_go_on
                         ? ask_to_go_on(unanswered)
                         : QMessageBox::question(
                               this, windowTitle(),
                               QStringLiteral("上次的批量分词还有 %1 个标题（共 %2 个）没有完成，要继续吗？")
                                   .arg(unanswered)
                                   .arg(kept->titles.size())) == QMessageBox::Yes;
  if (!go_on) return false;
  set_titles(std::move(kept->titles));
  for (std::size_t row = 0; row < kept->answers.size(); ++row) {
    if (kept->answers[row]) model_.set_answer(row, std::move(*kept->answers[row]));
  }
  say(QStringLiteral("继续上次的批量分词：%1 个标题已完成，还有 %2 个。")
          .arg(model_.answered())
          .arg(unanswered));
  return start();
}

bool BatchWindow::may_replace_answers() {
  if (!model_.has_unexported_answers()) return true;
  return QMessageBox::question(
             this, windowTitle(),
             QStringLiteral("当前列表里有还没有导出的分词结果，导入新标题会替换它们。要继续吗？")) ==
         QMessageBox::Yes;
}

QString BatchWindow::import_notes(const TitleList& list, std::size_t count) const {
  QString notes;
  for (const std::string& note : list.notes) notes += QStringLiteral("；") + QString::fromStdString(note);
  if (const auto note = long_batch_note(count, delay_->value(), jobs_->value())) {
    notes += QStringLiteral("\n") + QString::fromStdString(*note);
  }
  return notes;
}

void BatchWindow::set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable) {
  BatchRows rows;
  rows.set_titles(std::move(titles), unaskable);
  set_rows(std::move(rows));
}

void BatchWindow::set_rows(BatchRows rows) {
  run_.reset();
  running_ = pausing_ = paused_ = stopping_ = false;
  model_.set_rows(std::move(rows));
  update_buttons();
  update_progress();
}

bool BatchWindow::import_file(const QString& path, std::optional<std::size_t> column) {
  if (running()) {
    say(QStringLiteral("正在分词，请先停止再导入。"));
    return false;
  }
  TitleList list = read_titles_file(QFile::encodeName(path).toStdString(), column);
  BatchRows rows;
  if (list.ok) rows.set_titles(std::move(list.titles), list.unaskable);
  return apply_import(path, list, std::move(rows));
}

void BatchWindow::import_in_background(const QString& path, std::optional<std::size_t> column) {
  if (running()) {
    say(QStringLiteral("正在分词，请先停止再导入。"));
    return;
  }
  if (import_stop_) {
    say(QStringLiteral("正在导入，请稍候。"));
    return;
  }
  // A workbook of 700,000 rows takes seconds to read: the window goes on answering meanwhile, and the
  // reading owns nothing of the window's, so a window closed under it loses nothing.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto percent = std::make_shared<std::atomic<int>>(0);
  auto result = std::make_shared<TitleList>();
  auto rows = std::make_shared<BatchRows>();
  import_stop_ = stop;
  QThread* reader =
      QThread::create([file = QFile::encodeName(path).toStdString(), column, stop, percent, result, rows] {
        TitleImportOptions options;
        options.column = column;
        options.progress = [stop, percent](std::size_t done, std::size_t total) {
          percent->store(total > 0 ? static_cast<int>(done * 100 / total) : 0);
          return !stop->load();
        };
        *result = read_titles_file(file, options);
        // A million rows take longer than a frame to make: they are made here, and the window only takes
        // them.
        if (result->ok) rows->set_titles(std::move(result->titles), result->unaskable);
      });
  auto* ticker = new QTimer(this);
  connect(ticker, &QTimer::timeout, this, [this, percent, name = QFileInfo(path).fileName()] {
    say(QStringLiteral("正在导入 %1…%2%").arg(name).arg(percent->load()));
  });
  connect(reader, &QThread::finished, reader, &QObject::deleteLater);
  connect(reader, &QThread::finished, this, [this, ticker, result, rows, path] {
    ticker->deleteLater();
    import_stop_.reset();
    apply_import(path, *result, std::move(*rows));
  });
  ticker->start(200);
  reader->start();
}

bool BatchWindow::apply_import(const QString& path, const TitleList& list, BatchRows rows) {
  if (running()) {
    say(QStringLiteral("正在分词，请先停止再导入。"));
    return false;
  }
  if (!list.ok) {
    say(QStringLiteral("无法导入 %1：%2")
            .arg(QFileInfo(path).fileName(), QString::fromStdString(list.error)));
    return false;
  }
  imported_path_ = path;
  column_->clear();
  for (const std::string& name : list.columns) column_->addItem(QString::fromStdString(name));
  column_->setEnabled(list.columns.size() > 1);
  if (!list.columns.empty()) column_->setCurrentIndex(static_cast<int>(list.column));
  const std::size_t count = rows.rows().size();
  const QString notes = import_notes(list, count);
  set_rows(std::move(rows));
  if (list.encoding.empty() || list.columns.size() > 1) {
    say(QStringLiteral("从 %1 的 %2 列导入了 %3 个标题")
            .arg(QFileInfo(path).fileName(), column_->currentText().section(QChar(0xFF1A), 0, 0))
            .arg(count) +
        (list.encoding.empty()
             ? QString()
             : QStringLiteral("（文件编码：%1）").arg(QString::fromStdString(list.encoding))) +
        notes + QStringLiteral("。"));
  } else {
    say(QStringLiteral("从 %1 导入了 %2 个标题（文件编码：%3）")
            .arg(QFileInfo(path).fileName())
            .arg(count)
            .arg(QString::fromStdString(list.encoding)) +
        notes + QStringLiteral("。"));
  }
  return true;
}

bool BatchWindow::import_lines(const QString& text) {
  if (running()) {
    say(QStringLiteral("正在分词，请先停止再粘贴。"));
    return false;
  }
  TitleList list = read_titles_text(text.toStdString());
  if (!list.ok) {
    say(list.error == kNotText ? QStringLiteral("剪贴板里的内容不是文本。")
                               : QStringLiteral("剪贴板里没有标题。"));
    return false;
  }
  imported_path_.clear();
  column_->clear();
  column_->setEnabled(false);
  const std::size_t count = list.titles.size();
  const QString notes = import_notes(list, count);
  set_titles(std::move(list.titles), list.unaskable);
  say(QStringLiteral("粘贴了 %1 个标题").arg(count) + notes + QStringLiteral("。"));
  return true;
}

void BatchWindow::paste_titles() { import_lines(QApplication::clipboard()->text()); }

std::optional<BatchRunSettings> BatchWindow::run_settings(QString& problem) const {
  BatchRunSettings settings;
  settings.options.host = config_.host;
  settings.options.method = method_->currentIndex() == 1 ? BatchMethod::kHighlight : BatchMethod::kKeywords;
  settings.options.delay_seconds = delay_->value();
  settings.options.jobs = jobs_->value();
  // The box holds the list on one line: its separators become the line breaks of a proxy list.
  static const QRegularExpression separators(QStringLiteral("[\\s,;，；]+"));
  QString list = proxies_->text();
  list.replace(separators, QStringLiteral("\n"));
  ProxyListFault fault;
  const std::optional<std::vector<std::string>> proxies = split_proxy_list(list.toStdString(), fault);
  if (!proxies) {
    problem = QStringLiteral("代理“%1”写得不对：%2（应为 IP地址:端口号）")
                  .arg(QString::fromStdString(fault.shown), QString::fromStdString(fault.fault));
    return std::nullopt;
  }
  for (const std::string& proxy : *proxies) settings.proxies.push_back(to_gbk(QString::fromStdString(proxy)));
  settings.journal_path = keep_.answers_path();
  settings.after_run = save_cookies;
  return settings;
}

bool BatchWindow::start() {
  if (running()) return false;
  const std::vector<std::size_t> rows = model_.unanswered();
  if (rows.empty()) {
    say(model_.rows().empty() ? QStringLiteral("还没有标题：请先导入文件或粘贴标题。")
                              : QStringLiteral("所有标题都已完成。"));
    return false;
  }
  QString problem;
  std::optional<BatchRunSettings> checked = run_settings(problem);
  if (!checked) {
    say(problem);
    return false;
  }
  BatchRunSettings settings = std::move(*checked);
  // A run that was paused or stopped may still be finishing its last title: it is let go before the
  // kept batch is rewritten, so it can no longer add to it.
  run_.reset();
  settings.prepare = [keep = keep_, rows = model_.rows()](std::string& error) {
    return keep.write(rows, error);
  };
  std::vector<std::string> titles;
  for (const std::size_t row : rows) titles.push_back(model_.rows()[row].title);
  model_.settle_unanswered(RowState::kWaiting);
  BatchRunEvents events;
  events.asking = [this](std::size_t row) { on_asking(row); };
  events.answered = [this](std::size_t row, Answer answer) { on_answered(row, std::move(answer)); };
  events.proxy_set_aside = [this](const std::string& line) { say(QString::fromStdString(line)); };
  events.journal_failed = [this] {
    say(QStringLiteral("无法在数据文件夹里保存这批标题；关闭窗口后将不能继续。"));
  };
  events.finished = [this](BatchStopCause cause) { on_finished(cause); };
  run_ = std::make_unique<BatchRun>(
      [this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
      },
      std::move(events));
  if (!run_->start(settings, rows, std::move(titles))) {
    run_.reset();
    say(QStringLiteral("无法开始分词。"));
    return false;
  }
  running_ = true;
  pausing_ = paused_ = stopping_ = false;
  clock_.start();
  answered_at_start_ = model_.answered();
  if (const auto note = long_batch_note(rows.size(), delay_->value(), settings.options.jobs)) {
    say(QString::fromStdString(*note));
  } else if (!settings.journal_path.empty()) {
    say(QStringLiteral("正在分词 %1 个标题…").arg(rows.size()));
  }
  update_buttons();
  update_progress();
  return true;
}

void BatchWindow::pause_or_go_on() {
  if (running()) {
    pausing_ = true;
    run_->stop();
    say(QStringLiteral("正在暂停：当前的标题完成后暂停。"));
    update_buttons();
    return;
  }
  if (paused_ || pausing_) start();
}

void BatchWindow::stop() {
  if (running()) {
    stopping_ = true;
    pausing_ = false;
    run_->stop();
    say(QStringLiteral("正在停止：当前的标题完成后停止。"));
  } else if (paused_) {
    paused_ = false;
    model_.settle_unanswered(RowState::kStopped);
    say(QStringLiteral("已停止。"));
  }
  update_buttons();
}

bool BatchWindow::retry_failed() {
  if (running()) return false;
  const std::vector<std::size_t> failed = model_.take_failed();
  if (failed.empty()) {
    say(QStringLiteral("没有失败的标题。"));
    return false;
  }
  update_progress();
  return start();
}

void BatchWindow::on_asking(std::size_t row) { model_.set_asking(row); }

void BatchWindow::on_answered(std::size_t row, Answer answer) {
  model_.set_answer(row, std::move(answer));
  schedule_progress();
}

void BatchWindow::on_finished(BatchStopCause cause) {
  running_ = false;
  if (pausing_) {
    pausing_ = false;
    paused_ = true;
    model_.settle_unanswered(RowState::kWaiting);
    say(QStringLiteral("已暂停：点“继续”接着分词。"));
  } else if (stopping_ || cause != BatchStopCause::kNone) {
    model_.settle_unanswered(RowState::kStopped);
    say(stopping_ ? QStringLiteral("已停止：%1 个标题没有分词，点“开始”可以接着分。")
                        .arg(model_.unanswered().size())
                  : stop_reason(cause));
    stopping_ = false;
  } else {
    const int failed = model_.failed();
    say(failed > 0 ? QStringLiteral("完成，其中 %1 个标题失败，可以点“重试失败的”。").arg(failed)
                   : QStringLiteral("全部完成。"));
  }
  update_buttons();
  update_progress();
}

void BatchWindow::schedule_progress() {
  if (progress_due_) return;
  progress_due_ = true;
  QTimer::singleShot(200, this, [this] {
    progress_due_ = false;
    update_progress();
  });
}

void BatchWindow::update_progress() {
  const int total = static_cast<int>(model_.rows().size());
  const int done = model_.answered();
  progress_->setRange(0, std::max(total, 1));
  progress_->setValue(done);
  QString text = QStringLiteral("已完成 %1 / %2").arg(done).arg(total);
  const int this_run = done - answered_at_start_;
  if (running() && this_run > 0 && clock_.isValid()) {
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    const double rate = this_run / std::max(seconds, 0.001);
    text += rate >= 1 ? QStringLiteral(" · 每秒 %1 个").arg(rate, 0, 'f', 1)
                      : QStringLiteral(" · 每分钟 %1 个").arg(rate * 60, 0, 'f', 1);
    text += QStringLiteral(" · 剩余约 %1").arg(duration_text((total - done) / rate));
  }
  progress_text_->setText(text);
}

void BatchWindow::update_buttons() {
  const bool run = running();
  const bool has_rows = !model_.rows().empty();
  start_->setEnabled(!run && has_rows && !paused_);
  pause_->setEnabled((run && !stopping_) || paused_);
  pause_->setText(paused_ || pausing_ ? QStringLiteral("继续(&P)") : QStringLiteral("暂停(&P)"));
  if (pausing_) pause_->setEnabled(false);
  stop_->setEnabled((run && !stopping_) || paused_);
  retry_->setEnabled(!run && model_.failed() > 0);
  import_->setEnabled(!run);
  paste_->setEnabled(!run);
  column_->setEnabled(!run && column_->count() > 1);
  export_xlsx_->setEnabled(has_rows);
  export_csv_->setEnabled(has_rows);
  copy_->setEnabled(has_rows);
}

void BatchWindow::say(const QString& text) { note_->setText(text); }

QString BatchWindow::note() const { return note_->text(); }
QString BatchWindow::progress_text() const { return progress_text_->text(); }

bool BatchWindow::export_workbook_to(const QString& path) {
  const WorkbookWritten written = export_workbook(QFile::encodeName(path).toStdString(), model_.rows());
  if (!written.ok) {
    say(QStringLiteral("无法导出 Excel 文件：%1").arg(QString::fromStdString(written.error)));
    return false;
  }
  model_.mark_exported();
  say(QStringLiteral("已导出到 %1").arg(path) +
      (written.cells_cut > 0 ? QStringLiteral("（%1 个过长的单元格被截断）").arg(written.cells_cut)
                             : QString()));
  return true;
}

bool BatchWindow::export_csv_to(const QString& path) {
  std::string error;
  if (!export_csv(QFile::encodeName(path).toStdString(), model_.rows(), error)) {
    say(QStringLiteral("无法导出 CSV 文件：%1").arg(QString::fromStdString(error)));
    return false;
  }
  model_.mark_exported();
  say(QStringLiteral("已导出到 %1").arg(path));
  return true;
}

void BatchWindow::copy_selected() {
  std::set<int> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedIndexes()) rows.insert(index.row());
  if (rows.empty()) {
    say(QStringLiteral("请先选中要复制的行。"));
    return;
  }
  QStringList lines;
  for (const int row : rows) lines << model_.row_as_tsv(static_cast<std::size_t>(row));
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  say(QStringLiteral("已复制 %1 行，可以直接粘贴到 Excel。").arg(rows.size()));
}

void BatchWindow::set_method(BatchMethod method) {
  method_->setCurrentIndex(method == BatchMethod::kHighlight ? 1 : 0);
}
void BatchWindow::set_proxies(const QString& text) { proxies_->setText(text); }
void BatchWindow::set_delay(double seconds) { delay_->setValue(seconds); }
void BatchWindow::set_jobs(int jobs) { jobs_->setValue(jobs); }

}  // namespace lexomir::ui
