/*
 * The program's main window, in plain Win32. It creates its controls from a fixed table, places
 * them from the shared layout scaled to the monitor's DPI, and subclasses the question box (to
 * keep a byte limit) and the result box (to paint a grey hint). Clicks start the checked method on
 * a method thread through the window binding. Links open their targets in the shell or call the
 * batch opener, and a banner picture is decoded from a program resource. run_message_loop gives
 * the window, and then any other key handler, first pick of every message before it is dispatched.
 */
#include "app_win32/main_window.h"

#include <commctrl.h>
#include <ole2.h>
#include <olectl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "app_win32/clipboard.h"
#include "app_win32/dpi.h"
#include "app_win32/resource_ids.h"
#include "app_win32/ui_font.h"
#include "app_win32/wide_text.h"
#include "app_win32/window_binding.h"
#include "app_win32/window_owner.h"
#include "window/captions.h"
#include "window/control_names.h"
#include "window/links.h"
#include "window/placement.h"
#include "window/question_limit.h"

namespace lexomir::win32 {
namespace {

constexpr wchar_t kClassName[] = L"LexomirMainWindow";
constexpr COLORREF kLabelColour = RGB(0, 136, 255);
constexpr COLORREF kHintColour = RGB(128, 128, 128);

// One row of the creation table: the child's id, its window class, its styles, and its caption as
// UTF-8 (null for the links, whose markup is put in when they are created).
struct ControlKind {
  int id;
  const wchar_t* window_class;
  DWORD style;
  DWORD extended_style;
  const char* caption;  // UTF-8
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kMultiLine =
    kChild | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_LEFT;

// A link control shows only the text inside <a> tags as clickable, so each link caption is wrapped
// whole.
std::string link_markup(const char* caption) { return std::string("<a>") + caption + "</a>"; }

// Kept in a static so that the c_str() pointer passed during control creation stays valid.
const std::string& feedback_markup() {
  static const std::string markup = link_markup(ui::kFeedbackCaption);
  return markup;
}
const std::string& contact_markup() {
  static const std::string markup = link_markup(ui::kContactCaption);
  return markup;
}
const std::string& batch_markup() {
  static const std::string markup = link_markup(ui::kBatchCaption);
  return markup;
}

// In the order of creation, which Tab follows: top to bottom. A group box comes before the controls it
// frames and paints only its frame and caption; the window paints beneath it, as it does not clip its
// children.
const ControlKind kKinds[] = {
    {kIdBanner, L"STATIC", kChild | SS_OWNERDRAW | WS_BORDER, 0, ""},
    {kIdGroupQuestion, L"BUTTON", kChild | BS_GROUPBOX, 0, ui::kQuestionGroupCaption},
    {kIdQuestion, L"EDIT", kMultiLine | WS_GROUP, WS_EX_CLIENTEDGE, ""},
    {kIdGroupMethod, L"BUTTON", kChild | BS_GROUPBOX, 0, ui::kMethodGroupCaption},
    {kIdRadioZhidao, L"BUTTON",
     kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER | BS_MULTILINE, 0,
     ui::kZhidaoCaption},
    {kIdRadioSearch, L"BUTTON", kChild | BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER | BS_MULTILINE, 0,
     ui::kSearchCaption},
    {kIdLabel, L"STATIC", kChild | WS_GROUP | SS_LEFT, 0, ui::kLabelText},
    {kIdGroupProxy, L"BUTTON", kChild | BS_GROUPBOX, 0, ui::kProxyGroupCaption},
    {kIdProxy, L"EDIT", kChild | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE, ""},
    {kIdGroupResult, L"BUTTON", kChild | BS_GROUPBOX, 0, ui::kResultGroupCaption},
    {kIdResult, L"EDIT", kMultiLine | WS_GROUP, WS_EX_CLIENTEDGE, ""},
    {kIdClear, L"BUTTON", kChild | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, ui::kClearCaption},
    {kIdOneClick, L"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, ui::kOneClickCaption},
    {kIdCopy, L"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, ui::kCopyCaption},
    {kIdFeedbackLink, WC_LINK, kChild | WS_GROUP | LWS_TRANSPARENT, 0, nullptr},
    {kIdContactLink, WC_LINK, kChild | LWS_RIGHT | LWS_TRANSPARENT, 0, nullptr},
    {kIdBatchLink, WC_LINK, kChild | LWS_TRANSPARENT, 0, nullptr},
};

// The buffer has one more unit for the terminator; it is then cut to the count that GetWindowTextW
// actually copied, which is 0 when the call fails.
std::wstring window_text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// Windows' wchar_t is 16 bits wide, so the same units are viewed as UTF-16 without copying.
std::u16string_view units_of(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The question box stops what the user types or pastes at the byte limit; what the program puts there
// is not its concern. The room is what the text without the selection, which the input replaces, leaves.
std::size_t room_beside_selection(HWND box) {
  // Example: the text is "abcdef" and "cd" is selected (start 2, end 4); erasing leaves "abef",
  // and the room is what the limit allows beyond those four characters.
  std::wstring text = window_text(box);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Clamps the selection to the text so that erase never runs past the end or gets a negative
  // span.
  if (end > text.size()) end = static_cast<DWORD>(text.size());
  if (start > end) start = end;
  text.erase(start, end - start);
  return ui::question_room(units_of(text));
}

LRESULT CALLBACK question_box_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                   DWORD_PTR) {
  // Control characters below 0x20, such as Backspace, always pass, because they never add text.
  // Enter is counted as "\r\n", the two units that a multi-line edit inserts for a line break.
  if (message == WM_CHAR && (wparam >= 0x20 || wparam == L'\r')) {
    const wchar_t typed[] = {static_cast<wchar_t>(wparam), L'\n'};
    const std::wstring_view input(typed, wparam == L'\r' ? 2 : 1);
    if (ui::question_bytes(units_of(input)) > room_beside_selection(box)) {
      // A key that would overrun the limit beeps and is swallowed, so the edit never sees it.
      MessageBeep(MB_OK);
      return 0;
    }
  } else if (message == WM_PASTE) {
    std::wstring pasted = clipboard_text(box);
    // The pasted text is cut to the units that fit the room, so a long paste goes in as far as it
    // fits rather than being refused.
    pasted.resize(ui::fitting_units(units_of(pasted), room_beside_selection(box)));
    // Inserted in place of the selection as one undoable step; returning 0 keeps the default paste
    // from running as well.
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
    return 0;
  }
  return DefSubclassProc(box, message, wparam, lparam);
}

// The result box shows the window's hint in grey while it holds no text.
LRESULT CALLBACK result_box_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                 DWORD_PTR data) {
  // The edit paints itself first, and the hint is then drawn over the empty box.
  const LRESULT result = DefSubclassProc(box, message, wparam, lparam);
  if (message == WM_PAINT && GetWindowTextLengthW(box) == 0) {
    // The subclass data is the MainWindow pointer that create_controls registered.
    const auto* window = reinterpret_cast<const MainWindow*>(data);
    if (!window->hint().empty()) {
      HDC dc = GetDC(box);
      RECT inside;
      GetClientRect(box, &inside);
      // Inset by 2 by 1 pixels at 96 DPI so the hint lines up with where typed text would start.
      InflateRect(&inside, -scaled(2, window->dpi()), -scaled(1, window->dpi()));
      // The box's own font is used, so the hint matches the text that will replace it.
      HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
      SetTextColor(dc, kHintColour);
      SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, window->hint().c_str(), -1, &inside, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(dc, old_font);
      ReleaseDC(box, dc);
    }
  }
  return result;
}

}  // namespace

// The banner picture, decoded once from the program's resource by the system's own JPEG reader.
struct MainWindow::Banner {
  // Null when the resource is missing or could not be decoded; draw_banner then paints only the
  // background.
  IPicture* picture = nullptr;
  ~Banner() {
    if (picture) picture->Release();
  }
};

MainWindow::MainWindow(ui::MethodSet methods)
    : methods_(std::move(methods)), banner_(std::make_unique<Banner>()) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The link class must be registered before any WC_LINK control can be created.
  INITCOMMONCONTROLSEX common{sizeof common, ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&common);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &MainWindow::window_proc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  window_class.hIconSm = window_class.hIcon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);  // a second window finds the class registered already

  // The window does not exist yet, so the size comes from the screen's DPI; WM_CREATE later reads
  // the window's own DPI.
  const int screen_dpi = window_dpi(nullptr);
  const int width = scaled(ui::kOuterWidth, screen_dpi);
  const int height = scaled(ui::kOuterHeight, screen_dpi);
  // The creation parameter carries this object, so WM_CREATE, which arrives inside this call,
  // already reaches handle().
  window_ = CreateWindowExW(
      0, kClassName, from_utf8(ui::kWindowCaption).c_str(),
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
      (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr, instance, this);
  // On failure window_ stays null and no binding is made; callers test window() for null.
  if (!window_) return;
  keep_inside_work_area();
  // The binding is shared, so method threads can hold it while they run.
  operations_ = std::make_shared<WindowBinding>(window_, this);
}

MainWindow::~MainWindow() {
  if (window_) DestroyWindow(window_);
  if (font_) DeleteObject(font_);
  if (label_font_) DeleteObject(label_font_);
}

void MainWindow::keep_inside_work_area() {
  // Centred on a screen smaller than the window (a high DPI on a small monitor), the title bar would be
  // above the screen, out of the user's reach.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT outer;
  // If either lookup fails, the window stays where it was placed.
  if (!GetWindowRect(window_, &outer) ||
      !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const RECT& work = monitor.rcWork;
  const ui::Rect now{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
  const ui::Rect kept =
      ui::kept_inside(now, {work.left, work.top, work.right - work.left, work.bottom - work.top});
  // The window is moved only when it actually lies outside the work area; its size never changes.
  if (kept != now)
    SetWindowPos(window_, nullptr, kept.x, kept.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A linear search of the layout table by name; an unknown name, or a control this window does not
// have, gives null.
HWND MainWindow::find(const char* name) const {
  for (const ui::ControlPlace& place : ui::control_places()) {
    if (std::strcmp(place.name, name) == 0) return control(control_id(place.control));
  }
  return nullptr;
}

LRESULT CALLBACK MainWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_to_owner(window, message, wparam, lparam, &MainWindow::window_, &MainWindow::handle);
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // The DPI and the controls are set up here, inside CreateWindowExW, before the constructor
      // goes on.
      dpi_ = window_dpi(window_);
      create_controls();
      return 0;
    case kRunOnWindowThread:
      (*reinterpret_cast<std::function<void()>*>(lparam))();
      return 1;
    case WM_COMMAND:
      // Only clicks matter here; other notifications from the buttons fall through to return 0.
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case kIdRadioZhidao:
            on_zhidao_clicked();
            break;
          case kIdRadioSearch:
            on_search_clicked();
            break;
          case kIdOneClick:
            one_click_dispatch();
            break;
          case kIdCopy:
            copy_result();
            break;
          case kIdClear:
            clear_boxes();
            break;
          default:
            break;
        }
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // A link is followed both when it is clicked and when Enter is pressed on it.
      if (header->code == NM_CLICK || header->code == NM_RETURN) open_link(static_cast<int>(header->idFrom));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // Only the hint label gets its own colour; it is drawn transparently over the button-face
      // brush, so it blends with the window.
      if (reinterpret_cast<HWND>(lparam) == control(kIdLabel)) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, kLabelColour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID == kIdBanner) {
        draw_banner(*item);
        return TRUE;
      }
      break;
    }
    case WM_DPICHANGED: {
      // The high word holds the new DPI. The suggested rectangle is applied first, then the
      // controls are laid out again with fonts at the new size, and then the window is kept on
      // screen.
      dpi_ = HIWORD(wparam);
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      lay_out();
      keep_inside_work_area();
      return 0;
    }
    case WM_CLOSE:
      // A guard that answers false keeps the window open; without a guard, the window always
      // closes.
      if (close_guard_ && !close_guard_()) return 0;
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // The quit message makes GetMessageW return 0, which ends run_message_loop.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void MainWindow::create_controls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Controls are created at zero size, in table order (which is the Tab order), and lay_out gives
  // them their places.
  for (const ControlKind& kind : kKinds) {
    const char* caption = kind.caption;
    if (kind.id == kIdFeedbackLink) caption = feedback_markup().c_str();
    if (kind.id == kIdContactLink) caption = contact_markup().c_str();
    if (kind.id == kIdBatchLink) caption = batch_markup().c_str();
    CreateWindowExW(kind.extended_style, kind.window_class, from_utf8(caption).c_str(), kind.style, 0, 0, 0,
                    0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kind.id)), instance, nullptr);
  }
  // Only the question box has a limit, and it counts bytes; the others take text of any length.
  SendMessageW(control(kIdProxy), EM_SETLIMITTEXT, 0, 0);
  SendMessageW(control(kIdResult), EM_SETLIMITTEXT, 0, 0);
  SendMessageW(control(kIdQuestion), EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(control(kIdQuestion), &question_box_proc, 1, 0);
  SetWindowSubclass(control(kIdResult), &result_box_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  // The first method starts checked, which matches the proxy box starting enabled.
  SendMessageW(control(kIdRadioZhidao), BM_SETCHECK, BST_CHECKED, 0);

  if (HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(kBannerResource), MAKEINTRESOURCEW(10))) {
    const DWORD size = SizeofResource(instance, found);
    const void* bytes = LockResource(LoadResource(instance, found));
    // The resource's memory cannot be handed to a stream, so it is copied into movable global
    // memory first.
    if (HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size)) {
      std::memcpy(GlobalLock(copy), bytes, size);
      GlobalUnlock(copy);
      IStream* stream = nullptr;
      // With TRUE, the stream frees the copy when it is released; only when the stream cannot be
      // made is the copy freed here.
      if (SUCCEEDED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                       reinterpret_cast<void**>(&banner_->picture));
        stream->Release();
      } else {
        GlobalFree(copy);
      }
    }
  }
  lay_out();
  SetFocus(control(kIdQuestion));
}

void MainWindow::lay_out() {
  // The old fonts are kept until every control has been given the new ones, because a control
  // still holds the handle it was last sent.
  HFONT old_font = font_;
  HFONT old_label_font = label_font_;
  font_ = create_window_font(dpi_);
  // The hint label's two lines must fit its height, which a Chinese face's taller lines can overrun.
  LOGFONTW label_font{};
  GetObjectW(font_, sizeof label_font, &label_font);
  // The label's font is made to fit two lines within the label's height at the current DPI.
  label_font_ = create_label_font(label_font, 2, scaled(ui::place_of(ui::Control::label)->rect.height, dpi_));
  for (const ui::ControlPlace& place : ui::control_places()) {
    HWND child = control(control_id(place.control));
    if (!child) continue;  // a control of the table this window does not have yet
    // Group boxes are siblings of what they frame here, so every control goes where the client area has it.
    const ui::Rect at = ui::client_rect(place);
    SetWindowPos(child, nullptr, scaled(at.x, dpi_), scaled(at.y, dpi_), scaled(at.width, dpi_),
                 scaled(at.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT font = place.control == ui::Control::label ? label_font_ : font_;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  // This runs after the fonts are replaced, so the link is measured with the font it now uses.
  centre_batch_link();
  if (old_font) DeleteObject(old_font);
  if (old_label_font) DeleteObject(old_label_font);
}

// A link control cannot centre its text: the control is made as wide as its text, centred in its place.
void MainWindow::centre_batch_link() {
  HWND link = control(kIdBatchLink);
  if (!link) return;
  const ui::Rect at = ui::client_rect(*ui::place_of(ui::Control::batch_link));
  const std::wstring caption = from_utf8(ui::kBatchCaption);
  HDC dc = GetDC(link);
  HGDIOBJ old_font = SelectObject(dc, font_);
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  SelectObject(dc, old_font);
  ReleaseDC(link, dc);
  // Two pixels of slack, capped at the place's width. Example: a place 200 wide at 144 DPI becomes
  // 300; a 120-pixel caption gives a width of 122 and an x offset of (300 − 122) / 2 = 89.
  const int width = std::min<int>(extent.cx + 2, scaled(at.width, dpi_));
  SetWindowPos(link, nullptr, scaled(at.x, dpi_) + (scaled(at.width, dpi_) - width) / 2, scaled(at.y, dpi_),
               width, scaled(at.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::draw_banner(const DRAWITEMSTRUCT& item) {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (!banner_->picture) return;
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  banner_->picture->get_Width(&width);
  banner_->picture->get_Height(&height);
  // Stretched to the whole inside of the box, its proportions not kept.
  const RECT& r = item.rcItem;
  // Shrunk by averaging, not by dropping pixels.
  SetStretchBltMode(item.hDC, HALFTONE);
  SetBrushOrgEx(item.hDC, 0, 0, nullptr);
  // The source rectangle is in HIMETRIC units, whose y axis runs upward, so it starts at the full
  // height with a negative extent to draw the picture the right way up.
  banner_->picture->Render(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, height, width,
                           -height, nullptr);
}

bool MainWindow::pre_translate(MSG& message) {
  // Only messages for this window or its children are handled; everything else is left to the
  // batch window's keys and to dispatch.
  if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
    // Escape posts WM_CLOSE rather than destroying the window, so the close guard still gets to
    // ask.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return true;
  }
  // Enter presses no button: there is no default one, and a single-line box has nothing to do with it.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd == control(kIdProxy))
    return true;
  if (message.message == WM_CHAR && message.wParam == L'\r' && message.hwnd == control(kIdProxy)) return true;
  // Tab moves the focus, also out of the multi-line boxes, which would take it as a character.
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
    // GetKeyState's high bit, which makes the value negative, means Shift is held, so the focus
    // moves backward.
    const bool back = GetKeyState(VK_SHIFT) < 0;
    if (HWND next = GetNextDlgTabItem(window_, GetFocus(), back)) SetFocus(next);
    return true;
  }
  // The tab character that follows a Tab key press is swallowed, so the multi-line boxes never
  // insert it.
  if (message.message == WM_CHAR && message.wParam == L'\t') return true;
  return false;
}

void MainWindow::show_hint(const std::wstring& hint) {
  hint_ = hint;
  // The result box is repainted so that its subclass draws the new hint, or none.
  InvalidateRect(control(kIdResult), nullptr, TRUE);
}

void MainWindow::on_zhidao_clicked() {
  // Acts only when the button really is checked after the click; picking this method enables the
  // proxy box.
  if (SendMessageW(control(kIdRadioZhidao), BM_GETCHECK, 0, 0) != BST_CHECKED) return;
  EnableWindow(control(kIdGroupProxy), TRUE);
  EnableWindow(control(kIdProxy), TRUE);
}

void MainWindow::on_search_clicked() {
  // Searching uses no proxy, so the proxy group and box are disabled while this method is chosen.
  if (SendMessageW(control(kIdRadioSearch), BM_GETCHECK, 0, 0) != BST_CHECKED) return;
  EnableWindow(control(kIdGroupProxy), FALSE);
  EnableWindow(control(kIdProxy), FALSE);
}

void MainWindow::one_click_dispatch() {
  if (SendMessageW(control(kIdRadioZhidao), BM_GETCHECK, 0, 0) == BST_CHECKED) {
    // The method runs on its own thread and reaches the window through the shared binding; when
    // neither button is checked, nothing starts.
    ui::start_method_thread(methods_.keyword, operations_);
  } else if (SendMessageW(control(kIdRadioSearch), BM_GETCHECK, 0, 0) == BST_CHECKED) {
    ui::start_method_thread(methods_.highlight, operations_);
  }
}

// The result is converted to GBK, and the clipboard then receives that text along with its UTF-16
// form.
void MainWindow::copy_result() { put_clipboard(window_, to_gbk(window_text(control(kIdResult)))); }

void MainWindow::clear_boxes() {
  SetWindowTextW(control(kIdQuestion), L"");
  SetWindowTextW(control(kIdResult), L"");
  // An empty hint also clears the grey text from the result box.
  show_hint({});
}

void MainWindow::open_link(int id) {
  if (id == kIdBatchLink) {
    // The batch link does nothing until an opener has been set.
    if (batch_opener_) batch_opener_();
    return;
  }
  const char* target = id == kIdFeedbackLink  ? ui::kFeedbackTarget
                       : id == kIdContactLink ? ui::kContactTarget
                                              : nullptr;
  // Only the two known link ids open a target in the shell; any other id does nothing.
  if (target) ShellExecuteW(window_, L"open", from_utf8(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int run_message_loop(MainWindow& window, const std::function<bool(MSG&)>& other_keys) {
  MSG message;
  // The loop stops on WM_QUIT, where GetMessageW returns 0, and also on an error, where it returns
  // -1.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A message used by either key handler is neither translated nor dispatched; the main window
    // always gets the first look.
    if (window.pre_translate(message) || (other_keys && other_keys(message))) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace lexomir::win32
