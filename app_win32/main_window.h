#pragma once
// The main window in plain Win32: the controls at their places (scaled to the monitor's DPI), the radio
// pair and the proxy group, the three buttons, the two links, Esc closing the window. Method threads reach
// the controls through the binding, which hands every call to the window's thread.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "window/main_window_layout.h"
#include "window/method_runner.h"

namespace lexomir::win32 {

// Runs the function (a std::function<void()>*, lParam) on the window's thread.
inline constexpr UINT kRunOnWindowThread = WM_APP + 1;

// A control's id is its place in the window core's table.
constexpr int control_id(ui::Control control) { return 100 + static_cast<int>(control); }
inline constexpr int kIdBanner = control_id(ui::Control::banner);
inline constexpr int kIdGroupQuestion = control_id(ui::Control::group_question);
inline constexpr int kIdQuestion = control_id(ui::Control::question_box);
inline constexpr int kIdGroupMethod = control_id(ui::Control::group_method);
inline constexpr int kIdRadioZhidao = control_id(ui::Control::radio_zhidao);
inline constexpr int kIdRadioSearch = control_id(ui::Control::radio_search);
inline constexpr int kIdLabel = control_id(ui::Control::label);
inline constexpr int kIdGroupProxy = control_id(ui::Control::group_proxy);
inline constexpr int kIdProxy = control_id(ui::Control::proxy_box);
inline constexpr int kIdGroupResult = control_id(ui::Control::group_result);
inline constexpr int kIdResult = control_id(ui::Control::result_box);
inline constexpr int kIdClear = control_id(ui::Control::clear_button);
inline constexpr int kIdOneClick = control_id(ui::Control::one_click_button);
inline constexpr int kIdCopy = control_id(ui::Control::copy_button);
inline constexpr int kIdFeedbackLink = control_id(ui::Control::feedback_link);
inline constexpr int kIdContactLink = control_id(ui::Control::contact_link);
inline constexpr int kIdBatchLink = control_id(ui::Control::batch_link);

class MainWindow {
 public:
  // Creates the window and its controls, hidden. window() is null when that failed.
  explicit MainWindow(ui::MethodSet methods);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND window() const { return window_; }
  HWND control(int id) const { return GetDlgItem(window_, id); }
  HWND find(const char* name) const;
  std::shared_ptr<WindowOperations> operations() const { return operations_; }
  int dpi() const { return dpi_; }

  // Keys the window takes before the controls do (Esc closes, Tab moves); true when the message was used.
  bool pre_translate(MSG& message);
  // Shown in the result box while it is empty; never part of its text.
  void show_hint(const std::wstring& hint);
  const std::wstring& hint() const { return hint_; }

  // What the link 批量分词 does: open the batch window (or bring it forward).
  void set_batch_opener(std::function<void()> opener) { batch_opener_ = std::move(opener); }
  // Asked before the window closes (a batch window mid-run asks its user); false keeps it open.
  void set_close_guard(std::function<bool()> guard) { close_guard_ = std::move(guard); }
  // Moves the window into its monitor's work area when it lies partly outside.
  void keep_inside_work_area();

  // The handlers, also for tests.
  void on_zhidao_clicked();
  void on_search_clicked();
  void one_click_dispatch();
  void copy_result();
  void clear_boxes();

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void create_controls();
  void lay_out();
  void open_link(int id);
  void draw_banner(const DRAWITEMSTRUCT& item);
  void centre_batch_link();

  ui::MethodSet methods_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT label_font_ = nullptr;
  HBRUSH face_brush_ = nullptr;
  std::wstring hint_;
  struct Banner;
  std::unique_ptr<Banner> banner_;
  std::shared_ptr<WindowOperations> operations_;
  std::function<void()> batch_opener_;
  std::function<bool()> close_guard_;
};

// Pumps the thread's messages until the window is gone; its keys first go through pre_translate, and
// through other_keys (another window's) when given.
int run_message_loop(MainWindow& window, const std::function<bool(MSG&)>& other_keys = {});

}  // namespace lexomir::win32
