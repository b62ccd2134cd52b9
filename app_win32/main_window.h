#pragma once
// The main window in plain Win32: the controls at their places (scaled to the monitor's DPI), the radio
// pair and the proxy group, the three buttons, the two links, Esc closing the window. Method threads reach
// the controls through the binding, which hands every call to the window's thread.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app/method_runner.h"

namespace lexomir::win32 {

inline constexpr int kOuterWidth = 368;
inline constexpr int kOuterHeight = 544;
inline constexpr std::size_t kQuestionByteLimit = 452;

// Runs the function (a std::function<void()>*, lParam) on the window's thread.
inline constexpr UINT kRunOnWindowThread = WM_APP + 1;

enum ControlId : int {
  kIdBanner = 100,
  kIdGroupQuestion,
  kIdQuestion,
  kIdGroupMethod,
  kIdRadioZhidao,
  kIdRadioSearch,
  kIdLabel,
  kIdGroupProxy,
  kIdProxy,
  kIdGroupResult,
  kIdResult,
  kIdClear,
  kIdOneClick,
  kIdCopy,
  kIdFeedbackLink,
  kIdContactLink,
};

struct ControlPlace {
  int id;
  const char* name;         // UTF-8
  int x, y, width, height;  // in the client area, at 96 DPI
};

// Every control in the order of creation, which is also the order in which Tab walks them.
const ControlPlace* control_places(std::size_t& count);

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

  ui::MethodSet methods_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HBRUSH face_brush_ = nullptr;
  std::wstring hint_;
  struct Banner;
  std::unique_ptr<Banner> banner_;
  std::shared_ptr<WindowOperations> operations_;
};

// Pumps the thread's messages until the window is gone; its keys first go through pre_translate.
int run_message_loop(MainWindow& window);

}  // namespace lexomir::win32
