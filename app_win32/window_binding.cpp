/*
 * Carries out each window operation on the window's thread. run sends the work's address with
 * kRunOnWindowThread and waits. GBK and UTF-8 conversions happen outside run, on the caller's
 * thread, so the window is held only for the control access itself.
 */
#include "app_win32/window_binding.h"

#include <string>

#include "app_win32/clipboard.h"
#include "app_win32/main_window.h"
#include "app_win32/wide_text.h"
#include "segmentation/run_hint.h"

namespace lexomir::win32 {
namespace {

std::wstring text_of(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One unit more than the reported length leaves room for the terminator GetWindowTextW writes.
  // The string is then trimmed to the count actually copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

}  // namespace

void WindowBinding::run(const std::function<void()>& work) {
  // SendMessageW does not return until the window's thread has handled the message. Because of
  // that, the address of this local, and every local the lambdas capture by reference, stays valid
  // for the whole call.
  std::function<void()> call = work;
  SendMessageW(window_, kRunOnWindowThread, 0, reinterpret_cast<LPARAM>(&call));
}

// Conversions happen off the window's thread, so the hand-over holds the window briefly.

Text WindowBinding::read_question_text() {
  std::wstring text;
  run([&] { text = text_of(control(kIdQuestion)); });
  return to_gbk(text);
}

Text WindowBinding::read_proxy_text() {
  std::wstring text;
  run([&] { text = text_of(control(kIdProxy)); });
  return to_gbk(text);
}

void WindowBinding::set_button_enabled(bool enabled) {
  run([&] { EnableWindow(control(kIdOneClick), enabled ? TRUE : FALSE); });
}

void WindowBinding::set_button_caption(const Text& caption) {
  const std::wstring text = from_gbk(caption);
  run([&] { SetWindowTextW(control(kIdOneClick), text.c_str()); });
}

void WindowBinding::set_result_text(const Text& text) {
  const std::wstring wide = from_gbk(text);
  run([&] {
    SetWindowTextW(control(kIdResult), wide.c_str());
    // New result text clears any grey hint an earlier run left through show_run_outcome.
    owner_->show_hint({});
  });
}

Text WindowBinding::read_result_text() {
  std::wstring text;
  run([&] { text = text_of(control(kIdResult)); });
  return to_gbk(text);
}

void WindowBinding::append_result_text(const Text& text) {
  const std::wstring wide = from_gbk(text);
  run([&] {
    HWND box = control(kIdResult);
    const int end = GetWindowTextLengthW(box);
    // An empty selection at the end, replaced, appends the words without resetting the box's
    // existing text. The caret is scrolled into view first.
    SendMessageW(box, EM_SETSEL, end, end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
  });
}

void WindowBinding::put_clipboard_text(const Text& text) {
  run([&] { put_clipboard(window_, text); });
}

void WindowBinding::show_run_outcome(const RunReport& report) {
  const std::wstring hint = from_utf8(run_hint(report));
  run([&] { owner_->show_hint(hint); });
}

}  // namespace lexomir::win32
