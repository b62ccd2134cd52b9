#pragma once
// The window operations bound to the main window's controls. Safe from any thread: each call is sent to
// the window's thread and carried out there before it returns. Once the window is gone, reads give empty
// texts and the other operations do nothing, so a run that outlives the window ends quietly.
#include <windows.h>

#include <functional>

#include "segmentation/window_operations.h"

namespace lexomir::win32 {

class MainWindow;

class WindowBinding : public WindowOperations {
 public:
  WindowBinding(HWND window, MainWindow* owner) : window_(window), owner_(owner) {}

  Text read_question_text() override;
  Text read_proxy_text() override;
  void set_button_enabled(bool enabled) override;
  void set_button_caption(const Text& caption) override;
  void set_result_text(const Text& text) override;
  Text read_result_text() override;
  void append_result_text(const Text& text) override;
  void put_clipboard_text(const Text& text) override;
  // A run without words leaves its reason as the result box's grey hint, which is no part of its text.
  void show_run_outcome(const RunReport& report) override;

 private:
  // SendMessage to a window that is gone returns at once without running anything.
  void run(const std::function<void()>& work);
  HWND control(int id) const { return GetDlgItem(window_, id); }

  HWND window_;
  MainWindow* owner_;  // touched only on the window's thread, while the window exists
};

}  // namespace lexomir::win32
