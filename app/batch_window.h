#pragma once
// The batch window: a list of titles (pasted, or from a text, CSV or Excel file) run through the batch engine
// with the method, proxies and pace the user picks, one row per title filled in as its answer comes, and
// the answers taken to a workbook, a CSV file or the clipboard. What it does is the window core's batch
// session; this is its Qt view: the widgets, the dialogs and the clipboard.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/batch_model.h"
#include "window/batch_keep.h"
#include "window/batch_session.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;

namespace lexomir::ui {

struct BatchWindowConfig {
  std::string host = kDefaultSearchHost;  // the search service
  std::string data_folder;                // where the batch is kept as it runs
};

class BatchWindow : public QWidget, private BatchView {
 public:
  explicit BatchWindow(BatchWindowConfig config, QWidget* parent = nullptr);
  ~BatchWindow() override;

  BatchSession& session() { return *session_; }
  BatchModel& model() { return *model_; }
  const BatchKeep& keep() const { return session_->keep(); }
  bool running() const { return session_->running(); }

  // Answers the session's questions (going on with a kept batch, replacing answers, closing mid-run): true
  // for Yes. A question box unless set.
  std::function<bool(const QString& question)> answer_question;
  // Brings back the kept batch when there is one unfinished and the user wants it; the window does this
  // once, when it is first shown.
  bool offer_kept_batch() { return session_->offer_kept_batch(); }

  // What the buttons do, public so that tests can press them as the clicks would.
  bool import_file(const QString& path, std::optional<std::size_t> column = std::nullopt);
  // Reads the file off the window's thread, asking first when answers would be lost: the import button, a
  // file named on the command line.
  void open_file(const QString& path);
  bool import_lines(const QString& text);
  // The clipboard's text as titles, asking first when answers would be lost: the button and Ctrl+V.
  void paste_titles();
  bool start() { return session_->start(); }
  void pause_or_go_on() { session_->pause_or_go_on(); }
  void stop() { session_->stop(); }
  bool retry_failed() { return session_->retry_failed(); }
  bool export_workbook_to(const QString& path);
  bool export_csv_to(const QString& path);
  void copy_selected();

  // The settings the next run takes.
  void set_method(BatchMethod method);
  void set_proxies(const QString& text);
  void set_delay(double seconds);
  void set_jobs(int jobs);
  QString note() const;
  QString progress_text() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // BatchView
  void say(const std::string& text) override;
  void rows_changed(std::size_t first, std::size_t last) override;
  void rows_reset() override;
  void state_changed() override;
  void show_columns(const std::vector<std::string>& names, std::size_t current) override;
  BatchChoices choices() const override;
  void show_choices(const BatchChoices& choices) override;
  bool ask(const std::string& question) override;
  void post(std::function<void()> work) override;
  void post_after(int milliseconds, std::function<void()> work) override;

  void build_controls();
  void update_buttons();
  void update_progress();

  std::unique_ptr<BatchSession> session_;
  std::unique_ptr<BatchModel> model_;
  bool offered_ = false;

  QPushButton* import_ = nullptr;
  QPushButton* paste_ = nullptr;
  QComboBox* column_ = nullptr;
  QComboBox* method_ = nullptr;
  QLineEdit* proxies_ = nullptr;
  QDoubleSpinBox* delay_ = nullptr;
  QSpinBox* jobs_ = nullptr;
  QTableView* table_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* progress_text_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* retry_ = nullptr;
  QPushButton* export_xlsx_ = nullptr;
  QPushButton* export_csv_ = nullptr;
  QPushButton* copy_ = nullptr;
};

}  // namespace lexomir::ui
