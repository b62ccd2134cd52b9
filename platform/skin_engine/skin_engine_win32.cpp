// The skin engine for the Windows window: the same .SHE files as on Linux (".SHE", 00 03, a style sheet),
// of which it reads the few colours that plain Win32 controls can take: the window and its text, the group
// boxes' frames and titles, and the push buttons' face, text and border. It dresses the top-level windows
// of the calling thread by subclassing them and their controls, and paints the buttons of every kind
// itself (push buttons, group boxes, radio buttons, check boxes), so that no visual style paints over the
// skin. A colour the program sets itself (a label that must stay blue) is kept; edit boxes stay black on
// white.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/skin_engine/skin_engine.h"

namespace {

constexpr char kMagic[] = {'.', 'S', 'H', 'E', '\0', '\3'};
// Far above any skin we carry; what is larger is not a skin, and reading it would only cost memory.
constexpr DWORD kLargestSkin = 4 * 1024 * 1024;
constexpr UINT_PTR kSubclassId = 0x5348;

struct Palette {
  COLORREF window = RGB(240, 240, 240);
  COLORREF text = RGB(0, 0, 0);
  COLORREF frame = RGB(160, 160, 160);
  COLORREF title = RGB(0, 0, 0);
  COLORREF muted = RGB(154, 160, 166);
  COLORREF button_top = RGB(255, 255, 255);
  COLORREF button_bottom = RGB(225, 225, 225);
  COLORREF button_text = RGB(0, 0, 0);
  COLORREF button_border = RGB(128, 128, 128);
  COLORREF accent = RGB(0, 120, 215);
};

Palette g_palette;
HBRUSH g_window_brush = nullptr;

// A skin file lives in the user's temporary folder: a link planted there must not redirect the read, and
// a pipe or a device must not block it.
std::string read_skin_file(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
      info.nFileSizeHigh == 0 && info.nFileSizeLow <= kLargestSkin) {
    bytes.resize(info.nFileSizeLow);
    DWORD done = 0;
    if (!ReadFile(file, bytes.data(), info.nFileSizeLow, &done, nullptr)) done = 0;
    bytes.resize(done);
  }
  CloseHandle(file);
  return bytes;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The body of the rule whose selector list is exactly `selector`; empty when there is none.
std::string_view rule(std::string_view sheet, std::string_view selector) {
  std::size_t at = 0;
  while (at < sheet.size()) {
    const std::size_t open = sheet.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = sheet.find('}', open);
    if (close == std::string_view::npos) break;
    std::string_view head = sheet.substr(at, open - at);
    // Comments before the selector.
    const std::size_t comment_end = head.rfind("*/");
    if (comment_end != std::string_view::npos) head.remove_prefix(comment_end + 2);
    if (trim(head) == selector) return sheet.substr(open + 1, close - open - 1);
    at = close + 1;
  }
  return {};
}

// The value of a property in a rule's body.
std::string_view property(std::string_view body, std::string_view name) {
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t end = std::min(body.find(';', at), body.size());
    const std::string_view declaration = body.substr(at, end - at);
    const std::size_t colon = declaration.find(':');
    if (colon != std::string_view::npos && trim(declaration.substr(0, colon)) == name) {
      return trim(declaration.substr(colon + 1));
    }
    at = end + 1;
  }
  return {};
}

// The n-th "#rrggbb" in a value (a colour, a border, a gradient's stops).
bool colour_in(std::string_view value, int n, COLORREF& colour) {
  for (std::size_t at = value.find('#'); at != std::string_view::npos; at = value.find('#', at + 1)) {
    if (at + 7 > value.size()) break;
    const std::string hex(value.substr(at + 1, 6));
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) continue;
    if (n-- > 0) continue;
    const unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
    colour = RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    return true;
  }
  return false;
}

Palette read_palette(std::string_view sheet) {
  Palette palette;
  const std::string_view widget = rule(sheet, "QWidget");
  colour_in(property(widget, "background-color"), 0, palette.window);
  colour_in(property(widget, "color"), 0, palette.text);
  colour_in(property(rule(sheet, "QGroupBox"), "border"), 0, palette.frame);
  colour_in(property(rule(sheet, "QGroupBox::title"), "color"), 0, palette.title);
  colour_in(property(rule(sheet, "QGroupBox::title:disabled"), "color"), 0, palette.muted);
  const std::string_view button = rule(sheet, "QPushButton");
  colour_in(property(button, "background"), 0, palette.button_top);
  colour_in(property(button, "background"), 1, palette.button_bottom);
  colour_in(property(button, "color"), 0, palette.button_text);
  colour_in(property(button, "border"), 0, palette.button_border);
  colour_in(property(rule(sheet, "QPushButton:hover"), "border-color"), 0, palette.accent);
  return palette;
}

bool is_class(HWND window, const char* name) {
  char found[32] = {};
  GetClassNameA(window, found, sizeof found);
  return lstrcmpiA(found, name) == 0;
}

LONG_PTR button_kind(HWND button) { return GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK; }

bool is_radio_kind(LONG_PTR kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool is_check_kind(LONG_PTR kind) {
  return is_radio_kind(kind) || kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
         kind == BS_AUTO3STATE;
}

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void fill(HDC dc, const RECT& area, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void frame(HDC dc, const RECT& area, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void gradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom) {
  TRIVERTEX ends[2] = {
      {area.left, area.top, static_cast<COLOR16>(GetRValue(top) << 8),
       static_cast<COLOR16>(GetGValue(top) << 8), static_cast<COLOR16>(GetBValue(top) << 8), 0},
      {area.right, area.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
       static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0},
  };
  GRADIENT_RECT order{0, 1};
  GradientFill(dc, ends, 2, &order, 1, GRADIENT_FILL_RECT_V);
}

void paint_push_button(HWND button, HDC dc) {
  RECT area;
  GetClientRect(button, &area);
  const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  const bool pressed = (state & BST_PUSHED) != 0;
  const bool enabled = IsWindowEnabled(button);
  const bool focused = GetFocus() == button;
  gradient(dc, area, pressed ? g_palette.button_bottom : g_palette.button_top, g_palette.button_bottom);
  frame(dc, area, pressed || focused ? g_palette.accent : g_palette.button_border);
  HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, enabled ? g_palette.button_text : g_palette.muted);
  if (pressed) OffsetRect(&area, 0, 1);
  const std::wstring caption = text_of(button);
  // "&" marks the key that presses the button, as the system's own buttons show it.
  DrawTextW(dc, caption.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old_font);
}

// A radio button or a check box, painted whole: a visual style would paint it with a font and over a
// background of its own (white, once clicked, under some), and the caption in a face that may lack the
// window's characters. Its colours are what the window gives the control, so the program's own still win.
void paint_check_button(HWND button, HDC dc) {
  RECT area;
  GetClientRect(button, &area);
  HWND parent = GetParent(button);
  auto brush =
      reinterpret_cast<HBRUSH>(SendMessageW(parent ? parent : button, WM_CTLCOLORSTATIC,
                                            reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button)));
  if (brush) {
    FillRect(dc, &area, brush);
  } else {
    fill(dc, area, g_palette.window);
  }
  const COLORREF text = GetTextColor(dc);
  HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const bool enabled = IsWindowEnabled(button);
  const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  const bool checked = (state & BST_CHECKED) != 0;
  // The mark is as tall as the caption's characters, centred on the control's height.
  const int side = std::max(9, std::min<int>(metrics.tmAscent, area.bottom - area.top));
  RECT mark{area.left + 1, area.top + (area.bottom - area.top - side) / 2, 0, 0};
  mark.right = mark.left + side;
  mark.bottom = mark.top + side;
  const COLORREF edge =
      enabled ? ((state & BST_PUSHED) ? g_palette.accent : g_palette.button_border) : g_palette.muted;
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(DC_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
  SetDCPenColor(dc, edge);
  SetDCBrushColor(dc, enabled ? RGB(255, 255, 255) : g_palette.window);
  const bool radio = is_radio_kind(button_kind(button));
  if (radio) {
    Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
  } else {
    Rectangle(dc, mark.left, mark.top, mark.right, mark.bottom);
  }
  if (checked) {
    const int inset = std::max(2, side / 4);
    const COLORREF dot = enabled ? g_palette.accent : g_palette.muted;
    SetDCPenColor(dc, dot);
    SetDCBrushColor(dc, dot);
    if (radio) {
      Ellipse(dc, mark.left + inset, mark.top + inset, mark.right - inset, mark.bottom - inset);
    } else {
      Rectangle(dc, mark.left + inset, mark.top + inset, mark.right - inset, mark.bottom - inset);
    }
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);

  // The caption wraps at the control's width and is centred on its height, one line or two.
  const std::wstring caption = text_of(button);
  RECT room{mark.right + side / 2, area.top, area.right, area.bottom};
  RECT needed = room;
  DrawTextW(dc, caption.c_str(), -1, &needed, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  const int height = std::min(needed.bottom - needed.top, room.bottom - room.top);
  RECT line{room.left, room.top + (room.bottom - room.top - height) / 2, room.right, 0};
  line.bottom = line.top + height;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, enabled ? text : g_palette.muted);
  DrawTextW(dc, caption.c_str(), -1, &line, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  if (GetFocus() == button) {
    RECT focus{line.left - 1, line.top, std::min(line.left + (needed.right - needed.left) + 1, area.right),
               line.bottom};
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
}

void paint_group_box(HWND group, HDC dc) {
  RECT area;
  GetClientRect(group, &area);
  HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(group, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT border = area;
  border.top += metrics.tmHeight / 2;
  frame(dc, border, g_palette.frame);
  const std::wstring caption = text_of(group);
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  RECT title{area.left + 7, area.top, area.left + 7 + extent.cx + 6, area.top + metrics.tmHeight};
  fill(dc, title, g_palette.window);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, IsWindowEnabled(group) ? g_palette.title : g_palette.muted);
  title.left += 3;
  DrawTextW(dc, caption.c_str(), -1, &title, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old_font);
}

LRESULT CALLBACK control_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  const LONG_PTR kind = button_kind(control);
  const bool push = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
  const bool check = is_check_kind(kind);
  const bool ours = push || check || kind == BS_GROUPBOX;
  if ((message == WM_PAINT || message == WM_PRINTCLIENT) && ours) {
    PAINTSTRUCT paint{};
    HDC dc = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wparam) : BeginPaint(control, &paint);
    if (push) {
      paint_push_button(control, dc);
    } else if (check) {
      paint_check_button(control, dc);
    } else {
      paint_group_box(control, dc);
    }
    if (message == WM_PAINT) EndPaint(control, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND && ours) return 1;
  // The states that change a button's look, which the system may paint at once in its own way: painted
  // again in ours.
  if (message == BM_SETSTATE || message == BM_SETCHECK || message == WM_ENABLE || message == WM_SETFOCUS ||
      message == WM_KILLFOCUS || message == WM_SETTEXT || message == WM_LBUTTONDOWN ||
      message == WM_LBUTTONUP || message == WM_MOUSELEAVE || message == WM_MOUSEHOVER) {
    const LRESULT result = DefSubclassProc(control, message, wparam, lparam);
    InvalidateRect(control, nullptr, FALSE);
    return result;
  }
  return DefSubclassProc(control, message, wparam, lparam);
}

// Marks a window the skin dresses, so that the controls made in it later are dressed too.
constexpr wchar_t kDressedMark[] = L"Lexomir.SkinDressed";

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_NCDESTROY:
      RemovePropW(window, kDressedMark);
      break;
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area, g_window_brush);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HWND control = reinterpret_cast<HWND>(lparam);
      if (is_class(control, "Edit")) break;
      HDC dc = reinterpret_cast<HDC>(wparam);
      // The program's own colour for a control wins; the skin fills in the rest.
      DefSubclassProc(window, message, wparam, lparam);
      if (GetTextColor(dc) == GetSysColor(COLOR_WINDOWTEXT) ||
          GetTextColor(dc) == GetSysColor(COLOR_BTNTEXT)) {
        SetTextColor(dc, IsWindowEnabled(control) ? g_palette.text : g_palette.muted);
      }
      SetBkColor(dc, g_palette.window);
      SetBkMode(dc, TRANSPARENT);
      // The DC's own brush, a stock object: a control that deletes the brush it was given (some do) cannot
      // take the skin's colour from every control painted after it.
      SetDCBrushColor(dc, g_palette.window);
      return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

void dress_button(HWND control) {
  RemoveWindowSubclass(control, &control_proc, kSubclassId);
  SetWindowSubclass(control, &control_proc, kSubclassId, 0);
}

void dress_frame(HWND window) {
  RemoveWindowSubclass(window, &window_proc, kSubclassId);
  SetWindowSubclass(window, &window_proc, kSubclassId, 0);
  SetPropW(window, kDressedMark, reinterpret_cast<HANDLE>(1));
}

BOOL CALLBACK dress_control(HWND control, LPARAM) {
  if (is_class(control, "Button")) dress_button(control);
  InvalidateRect(control, nullptr, TRUE);
  return TRUE;
}

BOOL CALLBACK dress_window(HWND window, LPARAM) {
  dress_frame(window);
  EnumChildWindows(window, &dress_control, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

bool dressed(HWND window) { return window && GetPropW(window, kDressedMark) != nullptr; }

// Windows the thread makes after the skin was applied (a window opened later, and its controls) are dressed
// as they are made, as the skin dresses a whole application. The system's dialogs keep their own look.
HHOOK g_creation_hook = nullptr;

LRESULT CALLBACK on_creation(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND) {
    HWND window = reinterpret_cast<HWND>(wparam);
    const CREATESTRUCTW& made = *reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
    if (made.style & WS_CHILD) {
      if (is_class(window, "Button") && dressed(made.hwndParent)) dress_button(window);
    } else if (!is_class(window, "#32770") && !(made.style & WS_POPUP)) {
      dress_frame(window);
    }
  }
  return CallNextHookEx(g_creation_hook, code, wparam, lparam);
}

}  // namespace

// The hook and the subclasses run this library's code: they go with it.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH && g_creation_hook) {
    UnhookWindowsHookEx(g_creation_hook);
    g_creation_hook = nullptr;
  }
  return TRUE;
}

extern "C" int LEXOMIR_SKIN_ENTRY SkinH_AttachEx(const char* skin_path, const char*) {
  if (!skin_path) return -1;
  const std::string bytes = read_skin_file(skin_path);
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return -1;
  g_palette = read_palette(std::string_view(bytes).substr(sizeof kMagic));
  HBRUSH old_brush = g_window_brush;
  g_window_brush = CreateSolidBrush(g_palette.window);
  EnumThreadWindows(GetCurrentThreadId(), &dress_window, 0);
  if (!g_creation_hook) {
    g_creation_hook = SetWindowsHookExW(WH_CBT, &on_creation, nullptr, GetCurrentThreadId());
  }
  if (old_brush) DeleteObject(old_brush);
  return 0;
}
