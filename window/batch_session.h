#pragma once
// The batch window's behaviour without a toolkit: the titles and their answers, the run and its states
// (running, pausing, paused, stopping), every sentence the window says, the progress text, which controls
// are enabled, the kept batch with the settings it ran with, import, export and copy. A view (Qt on Linux,
// Win32 on Windows) draws it: it owns the widgets, shows the dialogs, reads and fills the settings boxes and
// the clipboard, and calls the operations below when its controls are used. Every call is made on the
// window's thread, and every call to the view comes on it too. Texts are UTF-8, paths included.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "window/batch_choices.h"
#include "window/batch_rows.h"

namespace lexomir::ui {

// Which controls can be used now, and what the pause button says.
struct ButtonStates {
  bool start = false;
  bool pause = false;
  bool stop = false;
  bool retry = false;
  bool import = false;  // the import button, paste, and dropping a file
  bool column = false;  // the box that chooses a workbook's (or CSV's) column
  bool export_workbook = false;
  bool export_csv = false;
  bool copy = false;
  std::string pause_caption;  // "暂停(&P)" or "继续(&P)"
};

struct BatchProgress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::string text;  // "已完成 12 / 300 · 每分钟 40.0 个 · 剩余约 7:12"
};

// What the session tells its window. Every call comes on the window's thread except post, which any thread
// may call.
class BatchView {
 public:
  virtual ~BatchView() = default;
  // The note under the table.
  virtual void say(const std::string& text) = 0;
  // Rows first..last (inclusive) show something new.
  virtual void rows_changed(std::size_t first, std::size_t last) = 0;
  // The list was replaced: every row may be new, and their number too.
  virtual void rows_reset() = 0;
  // The buttons (buttons()) and the progress (progress()) are to be read again.
  virtual void state_changed() = 0;
  // The column box is to show these names, with current chosen; none: the box is empty.
  virtual void show_columns(const std::vector<std::string>& names, std::size_t current) = 0;
  // The settings boxes as they are now.
  virtual BatchChoices choices() const = 0;
  // The settings boxes are to show these (a kept batch brought back).
  virtual void show_choices(const BatchChoices& choices) = 0;
  // A question to answer with Yes or No; true for Yes.
  virtual bool ask(const std::string& question) = 0;
  // Runs work on the window's thread later, never now; from any thread. Work posted to a window that has
  // gone is dropped.
  virtual void post(std::function<void()> work) = 0;
  // Runs work on the window's thread once milliseconds have passed.
  virtual void post_after(int milliseconds, std::function<void()> work) = 0;
};

struct BatchSessionConfig {
  std::string host = kDefaultSearchHost;  // the search service
  std::string data_folder;                // where the batch is kept as it runs
  // Called on the run's thread once a batch has ended: what lasts between runs (the cookies) is saved there.
  std::function<void()> after_run;
  // The clock of the progress's rate; steady_clock unless a test sets another.
  std::function<std::chrono::steady_clock::time_point()> now;
};

class BatchKeep;

class BatchSession {
 public:
  // view outlives the session.
  BatchSession(BatchSessionConfig config, BatchView& view);
  // Lets the run go: the titles already asked finish and are kept, and nothing more reaches the view.
  ~BatchSession();
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  const std::vector<BatchRow>& rows() const;
  const BatchRows& batch_rows() const;
  const BatchKeep& keep() const;
  bool running() const;  // a run is under way, pausing and stopping included
  bool paused() const;
  const std::string& note() const;  // what was said last
  ButtonStates buttons() const;
  BatchProgress progress() const;

  // The kept batch, when there is one unfinished and the window has no titles yet: asked (naming the method
  // it will use), and on Yes brought back with its settings and gone on with. A batch kept without its
  // settings is brought back with the settings boxes at their defaults for the user to check, and not
  // started. True when it was brought back. The view calls it once, when it first shows.
  bool offer_kept_batch();

  // Titles from a file, read now; column: the user's choice, else the one the file names.
  bool import_file(const std::string& path, std::optional<std::size_t> column = std::nullopt);
  // The same, read off the window's thread while the note says how far it has come; asks first when the
  // list holds answers not yet exported. What the import button, a dropped file and --batch FILE call.
  void open_file(const std::string& path);
  // The column box changed: the last file read again with that column (asking first, as open_file does).
  void choose_column(std::size_t column);
  // Titles pasted: lines, or the cells of a sheet. import_text takes them; paste asks first, as open_file.
  bool import_text(const std::string& text);
  bool paste(const std::string& text);
  // True when an import may replace the list: no answers left unexported, or the user said Yes.
  bool may_replace_answers();

  bool start();
  void pause_or_go_on();
  void stop();
  bool retry_failed();

  bool export_workbook(const std::string& path);
  bool export_csv(const std::string& path);
  // The rows given (indices, any order) as tab-separated text for the clipboard, each cell a spreadsheet
  // would run as a formula made safe; nothing when none is given (the note then says so).
  std::optional<std::string> copy_rows(const std::vector<std::size_t>& rows);

  // The window is about to close: during a run the user is asked (the batch is kept either way); true when
  // it may close.
  bool may_close();
  // The window closes: the run is let go; the titles under way finish and are kept for the next window.
  void closed();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace lexomir::ui
