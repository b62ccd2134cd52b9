#pragma once
// The batch window: a list of titles (pasted, or from a text, CSV or Excel file) run through the batch engine
// with the method, proxies and pace the user picks, one row per title filled in as its answer comes, and
// the answers taken to a workbook, a CSV file or the clipboard. The batch is kept in the data folder as it
// runs; a window opened later offers to go on with one left unfinished.
#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/batch_keep.h"
#include "app/batch_model.h"
#include "window/batch_run.h"
#include "window/batch_titles.h"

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

class BatchWindow : public QWidget {
 public:
  explicit BatchWindow(BatchWindowConfig config, QWidget* parent = nullptr);
  ~BatchWindow() override;

  BatchModel& model() { return model_; }
  const BatchKeep& keep() const { return keep_; }
  bool running() const { return static_cast<bool>(run_) && running_; }

  // Asked when a kept batch is left unfinished: true to go on with it. A question box unless set.
  std::function<bool(std::size_t unanswered)> ask_to_go_on;
  // Loads the kept batch and goes on with it, when there is one unfinished and the user wants to; the
  // window does this once, when it is first shown.
  bool offer_kept_batch();

  // What the buttons do, public so that tests can press them as the clicks would.
  bool import_file(const QString& path, std::optional<std::size_t> column = std::nullopt);
  // Reads the file off the window's thread, saying how far it has come, then takes its titles as
  // import_file does.
  void import_in_background(const QString& path, std::optional<std::size_t> column);
  bool import_lines(const QString& text);
  void paste_titles();
  bool start();
  void pause_or_go_on();
  void stop();
  bool retry_failed();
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
  void build_controls();
  void set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable = {});
  void set_rows(BatchRows rows);
  // rows: the list's titles, made into rows (off the window's thread when the import ran there).
  bool apply_import(const QString& path, const TitleList& list, BatchRows rows);
  // Asks before an import replaces answers not yet exported; true when the import may go ahead.
  bool may_replace_answers();
  // What the import left out or changed, and the long batch's note, to say after the count.
  QString import_notes(const TitleList& list, std::size_t count) const;
  void on_asking(std::size_t row);
  void on_answered(std::size_t row, Answer answer);
  void on_finished(BatchStopCause cause);
  void update_progress();
  // At most a few times a second while answers pour in: each new text makes the window lay itself out.
  void schedule_progress();
  void update_buttons();
  void say(const QString& text);
  // Nothing, with problem saying why, when the proxies box holds something that is no proxy.
  std::optional<BatchRunSettings> run_settings(QString& problem) const;

  BatchWindowConfig config_;
  BatchKeep keep_;
  BatchModel model_;
  std::unique_ptr<BatchRun> run_;
  bool running_ = false;
  bool pausing_ = false;
  bool paused_ = false;
  bool stopping_ = false;
  bool offered_ = false;
  bool progress_due_ = false;
  QString imported_path_;
  std::shared_ptr<std::atomic<bool>> import_stop_;  // set while an import reads off the window's thread
  // Progress of the run under way: when it began and how many it had answered then.
  QElapsedTimer clock_;
  int answered_at_start_ = 0;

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
