#pragma once
// The batch window in plain Win32: a view of the batch session, which holds every behaviour (the run and its
// states, what is said, which buttons can be used, the kept batch, import, export, copy). The window turns
// its controls' messages into the session's operations and draws what the session tells it: the titles in a
// virtual list view, the progress, the note. A file dropped on it is imported; the system's file dialogs
// choose what to import and where to export.
#include <windows.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_win32/batch_list_view.h"
#include "app_win32/batch_window_layout.h"
#include "segmentation/search_service.h"
#include "window/batch_session.h"

namespace lexomir::win32 {

struct BatchWindowConfig {
  std::string host = kDefaultSearchHost;  // the search service
  std::string data_folder;                // where the batch is kept as it runs (UTF-8)
  // Run on the run's thread once a batch has ended: the cookies are saved there.
  std::function<void()> after_run;
  // The window it opens from: it opens centred over it, in its font. Null: centred on the screen, in the
  // system's font.
  HWND opener = nullptr;
};

// A control's id is its place in the layout's enumeration.
constexpr int batch_control_id(BatchControl control) { return 200 + static_cast<int>(control); }

class BatchWindow final : public ui::BatchView {
 public:
  // Creates the window and its controls, hidden. window() is null when that failed.
  explicit BatchWindow(BatchWindowConfig config);
  ~BatchWindow() override;
  BatchWindow(const BatchWindow&) = delete;
  BatchWindow& operator=(const BatchWindow&) = delete;

  // Null once the window has been closed.
  HWND window() const { return window_; }
  HWND control(BatchControl control) const;
  // By the names the Linux window gives its widgets ("batchStart", ...); null for an unknown name.
  HWND find(const char* name) const;
  ui::BatchSession& session() { return *session_; }
  int dpi() const { return dpi_; }

  // Shows the window and brings it forward. The first time, the kept batch is offered once the window shows,
  // unless a file was opened already.
  void show();
  // Closes the window as its close box does: during a run the user is asked first (the batch is kept either
  // way). True when it closed.
  bool close();
  // Titles from a file (lexomir --batch FILE, a dropped file): read off the window's thread.
  void open_file(const std::wstring& path);
  // Keys the window takes before its controls do (Tab, Alt with a button's letter); true when it used the
  // message.
  bool pre_translate(MSG& message);

  // Answers the session's questions instead of a message box (tests); empty: the user answers.
  std::function<bool(const std::string& question)> answer_questions;

  // What the buttons do, as the clicks call them.
  void choose_import_file();
  void choose_export_workbook();
  void choose_export_csv();
  void copy_selected();
  void paste_titles();

  // ui::BatchView
  void say(const std::string& text) override;
  void rows_changed(std::size_t first, std::size_t last) override;
  void rows_reset() override;
  void state_changed() override;
  void show_columns(const std::vector<std::string>& names, std::size_t current) override;
  ui::BatchChoices choices() const override;
  void show_choices(const ui::BatchChoices& choices) override;
  bool ask(const std::string& question) override;
  void post(std::function<void()> work) override;
  void post_after(int milliseconds, std::function<void()> work) override;

 private:
  // Work handed over from other threads, run on the window's thread; dropped once the window is gone.
  struct Mailbox {
    std::mutex lock;
    HWND window = nullptr;
    std::deque<std::function<void()>> work;
  };

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void create_controls();
  void lay_out();
  void set_font();
  void on_command(int id, int code);
  std::optional<LRESULT> on_notify(const NMHDR& header);
  void on_drop(HDROP drop);
  void step_delay(int steps);
  void run_mail();
  void run_timer(UINT_PTR id);

  BatchWindowConfig config_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  bool offered_ = false;
  std::unique_ptr<BatchListView> list_;
  std::shared_ptr<Mailbox> mailbox_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_ = 1;
  std::unique_ptr<ui::BatchSession> session_;
};

}  // namespace lexomir::win32
