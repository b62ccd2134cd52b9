#pragma once
// A window's messages handed to the object that made it: the object rides in the window's user data from
// WM_NCCREATE (its CreateWindowExW parameter) to WM_NCDESTROY, after which it no longer names the window.
#include <windows.h>

namespace lexomir::win32 {

// Owner's window_member is set to the window while it lives; handler takes every message from WM_NCCREATE on.
template <typename Owner>
LRESULT dispatch_to_owner(HWND window, UINT message, WPARAM wparam, LPARAM lparam, HWND Owner::*window_member,
                          LRESULT (Owner::*handler)(UINT, WPARAM, LPARAM)) {
  if (message == WM_NCCREATE) {
    auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    owner->*window_member = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!owner) return DefWindowProcW(window, message, wparam, lparam);
  const LRESULT result = (owner->*handler)(message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    owner->*window_member = nullptr;
  }
  return result;
}

}  // namespace lexomir::win32
