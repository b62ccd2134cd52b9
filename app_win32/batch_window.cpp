/*
 * Builds and runs the batch window on Win32: the constructor registers the class, makes a
 * BatchSession handed *this, then creates the window, whose WM_CREATE makes every control listed
 * in kKinds and the virtual table. User input reaches the session through on_command, on_notify
 * and on_drop, while say, rows_changed, rows_reset, state_changed, show_columns and ask bring the
 * session's text, rows and states to the screen. Work from other threads goes through post into a
 * mailbox shared under a mutex and runs on the window's thread behind one kRunMail message;
 * post_after runs work later on one-shot timers. Places are computed at 96 DPI by batch_places and
 * scaled to the window's DPI.
 */
#include "app_win32/batch_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "app_win32/clipboard.h"
#include "app_win32/dpi.h"
#include "app_win32/file_dialog.h"
#include "app_win32/resource_ids.h"
#include "app_win32/wide_text.h"
#include "app_win32/window_owner.h"
#include "window/batch_captions.h"
#include "window/captions.h"
#include "window/window_placement.h"

namespace lexomir::win32 {
namespace {

constexpr wchar_t kClassName[] = L"LexomirBatchWindow";
// Work from other threads is waiting in the mailbox.
constexpr UINT kRunMail = WM_APP + 10;
// The window has shown for the first time: the kept batch is offered now, over it.
constexpr UINT kOfferKept = WM_APP + 11;

constexpr double kLongestDelay = 600;  // seconds between titles, as on Linux
// Each arrow click moves the delay by half a second, so the arrows' range runs from 0 to 1200
// steps.
constexpr double kDelayStep = 0.5;

using C = BatchControl;

// One entry per control: how CreateWindowExW makes it and the name find() looks it up by.
struct ControlKind {
  BatchControl control;
  const wchar_t* window_class;
  DWORD style;
  DWORD extended_style;
  const char* caption;  // UTF-8
  const char* name;     // the Linux window's widget name; nullptr for the labels
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT | SS_CENTERIMAGE;
constexpr DWORD kDropList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// Without UDS_SETBUDDYINT here, since the delay is a decimal the window writes itself; the jobs
// arrows add it.
constexpr DWORD kArrows = kChild | UDS_ARROWKEYS | UDS_HOTTRACK;

// In the order of BatchControl, which is the order of creation and of Tab. The table is made apart.
const ControlKind kKinds[] = {
    {C::import_button, L"BUTTON", kButton | WS_GROUP, 0, ui::kBatchImportCaption, "batchImport"},
    {C::paste_button, L"BUTTON", kButton, 0, ui::kBatchPasteCaption, "batchPaste"},
    {C::column_label, L"STATIC", kLabel | WS_GROUP, 0, ui::kBatchColumnLabel, nullptr},
    {C::column_box, L"COMBOBOX", kDropList | WS_GROUP, 0, "", "batchColumn"},
    {C::method_label, L"STATIC", kLabel | WS_GROUP, 0, ui::kBatchMethodLabel, nullptr},
    {C::method_box, L"COMBOBOX", kDropList | WS_GROUP, 0, "", "batchMethod"},
    {C::proxies_label, L"STATIC", kLabel | WS_GROUP, 0, ui::kBatchProxiesLabel, nullptr},
    {C::proxies_box, L"EDIT", kChild | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, "",
     "batchProxies"},
    {C::delay_label, L"STATIC", kLabel | WS_GROUP, 0, ui::kBatchDelayLabel, nullptr},
    {C::delay_box, L"EDIT", kChild | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL | ES_RIGHT, WS_EX_CLIENTEDGE, "",
     "batchDelay"},
    {C::delay_arrows, UPDOWN_CLASSW, kArrows, 0, "", nullptr},
    {C::delay_unit, L"STATIC", kLabel | WS_GROUP, 0, ui::kBatchDelayUnit, nullptr},
    {C::jobs_label, L"STATIC", kLabel | WS_GROUP, 0, ui::kBatchJobsLabel, nullptr},
    {C::jobs_box, L"EDIT", kChild | WS_TABSTOP | WS_GROUP | ES_NUMBER | ES_RIGHT, WS_EX_CLIENTEDGE, "",
     "batchJobs"},
    {C::jobs_arrows, UPDOWN_CLASSW, kArrows | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 0, "", nullptr},
    {C::table, nullptr, 0, 0, nullptr, "batchTable"},
    {C::progress_bar, PROGRESS_CLASSW, kChild | WS_GROUP, 0, "", "batchProgress"},
    {C::progress_text, L"STATIC", kLabel | SS_NOPREFIX, 0, "", "batchProgressText"},
    {C::start_button, L"BUTTON", kButton | WS_GROUP, 0, ui::kBatchStartCaption, "batchStart"},
    {C::pause_button, L"BUTTON", kButton, 0, "", "batchPause"},
    {C::stop_button, L"BUTTON", kButton, 0, ui::kBatchStopCaption, "batchStop"},
    {C::retry_button, L"BUTTON", kButton, 0, ui::kBatchRetryCaption, "batchRetry"},
    {C::export_workbook_button, L"BUTTON", kButton, 0, ui::kBatchExportWorkbookCaption, "batchExportXlsx"},
    {C::export_csv_button, L"BUTTON", kButton, 0, ui::kBatchExportCsvCaption, "batchExportCsv"},
    {C::copy_button, L"BUTTON", kButton, 0, ui::kBatchCopyCaption, "batchCopy"},
    {C::note, L"STATIC", kChild | WS_GROUP | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, ui::kBatchFirstNote,
     "batchNote"},
};
// Controls are created, given the font and placed only by looping over kKinds, so each
// BatchControl needs its entry.
static_assert(std::size(kKinds) == kBatchControls);

constexpr int id_of(BatchControl control) { return batch_control_id(control); }

// Reads with room for the terminator, then trims to the count GetWindowTextW reports; a control
// that has no text gives an empty string.
std::wstring text_of(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

// One decimal place: 2 shows as "2.0", 0.5 as "0.5".
std::wstring delay_text(double seconds) {
  wchar_t text[32];
  std::swprintf(text, std::size(text), L"%.1f", seconds);
  return text;
}

// The font of the window it opens from, at this window's DPI; else the system's GUI font at it.
HFONT font_for(HWND opener, int dpi) {
  LOGFONTW font{};
  int font_dpi = 0;
  if (HFONT opener_font =
          opener ? reinterpret_cast<HFONT>(SendMessageW(opener, WM_GETFONT, 0, 0)) : nullptr) {
    GetObjectW(opener_font, sizeof font, &font);
    font_dpi = window_dpi(opener);
  }
  // font_dpi stays 0 when there is no opener font or the opener's DPI reads as 0, and the stock
  // GUI font is used instead.
  if (font_dpi == 0) {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font_dpi = window_dpi(nullptr);
  }
  // The height is rescaled from the DPI the font was made at: -12 at 96 becomes -18 at 144; a DPI
  // of 0 counts as 96.
  font.lfHeight = MulDiv(font.lfHeight, dpi, font_dpi > 0 ? font_dpi : 96);
  return CreateFontIndirectW(&font);
}

// RECT keeps edges while ui::Rect keeps origin and size: edges 10,20,110,70 become 10,20 with 100
// by 50.
ui::Rect rect_of(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

BatchWindow::BatchWindow(BatchWindowConfig config)
    : config_(std::move(config)), mailbox_(std::make_shared<Mailbox>()) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The list, progress and up-down classes are loaded before any of those controls is made.
  INITCOMMONCONTROLSEX common{
      sizeof common, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&common);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &BatchWindow::window_proc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  window_class.hIconSm = window_class.hIcon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);  // a second window finds the class registered already

  ui::BatchSessionConfig session_config;
  session_config.host = config_.host;
  session_config.data_folder = config_.data_folder;
  session_config.after_run = config_.after_run;
  // The session exists before the window, so handle() and the table's rows callback find it from
  // the first message on.
  session_ = std::make_unique<ui::BatchSession>(std::move(session_config), *this);

  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  window_ = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, kClassName,
                            from_utf8(ui::kBatchWindowCaption).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  // Without a window nothing further is set up; the methods below check window_ before touching
  // it.
  if (!window_) return;
  {
    // The mailbox learns the window only once it exists; until then post() from any thread drops
    // its work.
    const std::lock_guard<std::mutex> hold(mailbox_->lock);
    mailbox_->window = window_;
  }

  // Its size at its DPI, centred over the window it opens from, inside the free area of that one's screen.
  RECT outer{0, 0, scaled(kBatchClientWidth, dpi_), scaled(kBatchClientHeight, dpi_)};
  // Turns the scaled client size into the outer size for this style, so the client area comes out
  // as asked.
  AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT);
  MONITORINFO monitor{sizeof monitor, {}, {}, 0};
  RECT over{};
  // Without an opener, or when its rectangle cannot be read, the window is centred in the work
  // area of its own monitor, or of the primary one.
  if (config_.opener && GetWindowRect(config_.opener, &over)) {
    GetMonitorInfoW(MonitorFromWindow(config_.opener, MONITOR_DEFAULTTONEAREST), &monitor);
  } else {
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    over = monitor.rcWork;
  }
  const ui::Rect placed = ui::centred_over(outer.right - outer.left, outer.bottom - outer.top, rect_of(over),
                                           rect_of(monitor.rcWork));
  SetWindowPos(window_, nullptr, placed.x, placed.y, placed.width, placed.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The buttons and progress are brought in line with the session before the window first shows.
  state_changed();
}

BatchWindow::~BatchWindow() {
  // The window goes first, while the list can still read its rows; what the run hands on after that is
  // dropped, and then the run is let go.
  if (window_) DestroyWindow(window_);
  session_.reset();
  // The font is deleted only after the window, whose controls were drawing with it.
  if (font_) DeleteObject(font_);
}

HWND BatchWindow::control(BatchControl which) const {
  // Controls are found by id under the window; with no window every lookup gives null.
  return window_ ? GetDlgItem(window_, id_of(which)) : nullptr;
}

// Only entries with a name match, so labels and arrows, like unknown names, give null.
HWND BatchWindow::find(const char* name) const {
  for (const ControlKind& kind : kKinds) {
    if (kind.name && std::strcmp(kind.name, name) == 0) return control(kind.control);
  }
  return nullptr;
}

LRESULT CALLBACK BatchWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_to_owner(window, message, wparam, lparam, &BatchWindow::window_, &BatchWindow::handle);
}

LRESULT BatchWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // dpi_ is read here because the controls are made during creation and set_font sizes the font
    // by it.
    case WM_CREATE:
      dpi_ = window_dpi(window_);
      create_controls();
      return 0;
    case WM_SIZE:
      lay_out();
      return 0;
    case WM_GETMINMAXINFO: {
      // The least client size, scaled and turned into an outer size as in the constructor, is the
      // smallest the user can drag the window to.
      RECT least{0, 0, scaled(kBatchLeastClientWidth, dpi_), scaled(kBatchLeastClientHeight, dpi_)};
      AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
      return 0;
    }
    case WM_DPICHANGED: {
      // HIWORD holds the new DPI; the font is remade at it before the window takes the suggested
      // rectangle and lays out again.
      dpi_ = HIWORD(wparam);
      set_font();
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      lay_out();
      return 0;
    }
    case WM_COMMAND:
      on_command(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      if (const std::optional<LRESULT> result = on_notify(*reinterpret_cast<const NMHDR*>(lparam))) {
        return *result;
      }
      // Notifications nobody answered fall through to DefWindowProcW.
      break;
    case WM_DROPFILES:
      on_drop(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_TIMER:
      run_timer(static_cast<UINT_PTR>(wparam));
      return 0;
    case kRunMail:
      run_mail();
      return 0;
    case kOfferKept:
      session_->offer_kept_batch();
      return 0;
    case WM_CLOSE:
      close();
      return 0;
    case WM_DESTROY: {
      // Under the lock, post() from then on sees no window and drops its work, and work still
      // waiting is discarded.
      const std::lock_guard<std::mutex> hold(mailbox_->lock);
      mailbox_->window = nullptr;
      mailbox_->work.clear();
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void BatchWindow::create_controls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const ControlKind& kind : kKinds) {
    // The table is a BatchListView rather than a window class of kKinds; its lambda hands the list
    // the session's rows whenever it draws.
    if (kind.control == C::table) {
      list_ = std::make_unique<BatchListView>(
          window_, id_of(C::table),
          [this]() -> const std::vector<ui::BatchRow>& { return session_->rows(); });
      continue;
    }
    CreateWindowExW(kind.extended_style, kind.window_class, from_utf8(kind.caption).c_str(), kind.style, 0, 0,
                    0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_of(kind.control))),
                    instance, nullptr);
  }
  HWND method = control(C::method_box);
  // As the main window names the two methods, in the same order.
  SendMessageW(method, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(from_utf8(ui::kZhidaoCaption).c_str()));
  SendMessageW(method, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(from_utf8(ui::kSearchCaption).c_str()));
  // A limit of 0 lifts the edit's default text limit, so a long proxy list fits.
  SendMessageW(control(C::proxies_box), EM_SETLIMITTEXT, 0, 0);
  SendMessageW(control(C::proxies_box), EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(from_utf8(ui::kBatchProxiesCue).c_str()));
  // The delay arrows count half-second steps from 0 to 600 / 0.5 = 1200; step_delay works from the
  // box's text, not this position.
  SendMessageW(control(C::delay_arrows), UDM_SETRANGE32, 0, static_cast<LPARAM>(kLongestDelay / kDelayStep));
  HWND jobs_arrows = control(C::jobs_arrows);
  // The jobs arrows are bound to their box with range 1 to kMaxJobs, and UDS_SETBUDDYINT makes
  // them write their position into it.
  SendMessageW(jobs_arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control(C::jobs_box)), 0);
  SendMessageW(jobs_arrows, UDM_SETRANGE32, 1, kMaxJobs);
  // Default-built choices fill the method, proxies, delay and jobs boxes.
  show_choices({});

  // The two source buttons say what they take.
  if (HWND tips =
          CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr)) {
    SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 480);
    for (const auto& [button, tip] :
         {std::pair{C::import_button, ui::kBatchImportTip}, std::pair{C::paste_button, ui::kBatchPasteTip}}) {
      std::wstring text = from_utf8(tip);
      TOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      // TTF_IDISHWND makes uId the button's handle, and TTF_SUBCLASS lets the tooltip watch the
      // mouse over it without relayed messages.
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = window_;
      tool.uId = reinterpret_cast<UINT_PTR>(control(button));
      tool.lpszText = text.data();
      SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  // Only now, with every control made, can each be given the font.
  set_font();
}

void BatchWindow::set_font() {
  // The old font is deleted only after every control has taken the new one.
  HFONT old_font = font_;
  font_ = font_for(config_.opener, dpi_);
  for (const ControlKind& kind : kKinds) {
    SendMessageW(control(kind.control), WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  if (old_font) DeleteObject(old_font);
}

void BatchWindow::lay_out() {
  // Until WM_CREATE has made the table there is nothing to place.
  if (!list_) return;
  RECT client;
  GetClientRect(window_, &client);
  // The client size is taken back to 96 DPI for batch_places, and each rectangle is scaled up
  // again: 1500 pixels wide at 144 DPI are laid out as 1000.
  const auto places = batch_places(MulDiv(client.right, 96, dpi_), MulDiv(client.bottom, 96, dpi_));
  // Moves are deferred so all controls move in one step; a failed deferral makes moves null and
  // the controls after it are left where they are.
  HDWP moves = BeginDeferWindowPos(static_cast<int>(kBatchControls));
  for (const ControlKind& kind : kKinds) {
    const ui::Rect& at = places[static_cast<std::size_t>(kind.control)];
    // A drop-down list's height includes its open list.
    const int height =
        kind.window_class && std::wcscmp(kind.window_class, L"COMBOBOX") == 0 ? 240 : at.height;
    if (moves) {
      moves = DeferWindowPos(moves, control(kind.control), nullptr, scaled(at.x, dpi_), scaled(at.y, dpi_),
                             scaled(at.width, dpi_), scaled(height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (moves) EndDeferWindowPos(moves);
  // Columns are refitted after the table has its new width, so the last one reaches the new edge.
  list_->fit_columns(dpi_);
}

void BatchWindow::show() {
  if (!window_) return;
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // The kept batch is offered only at the first show, or not at all after open_file.
  if (!offered_) {
    offered_ = true;
    // After the window has shown, so that the question sits over it.
    PostMessageW(window_, kOfferKept, 0, 0);
  }
}

bool BatchWindow::close() {
  if (!window_) return true;
  // When the session refuses, the window stays and false is returned.
  if (!session_->may_close()) return false;
  session_->closed();
  DestroyWindow(window_);
  return true;
}

void BatchWindow::open_file(const std::wstring& path) {
  // A file given is what the user wants now: an earlier batch is not offered over it.
  offered_ = true;
  session_->open_file(to_utf8(path));
}

bool BatchWindow::pre_translate(MSG& message) {
  // Only messages for this window or its children go through IsDialogMessageW, which moves the
  // focus on Tab and arrow keys between the WS_TABSTOP and WS_GROUP controls.
  if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  return IsDialogMessageW(window_, &message) != FALSE;
}

void BatchWindow::on_command(int id, int code) {
  switch (id) {
    case id_of(C::import_button):
      if (code == BN_CLICKED) choose_import_file();
      break;
    case id_of(C::paste_button):
      if (code == BN_CLICKED) paste_titles();
      break;
    case id_of(C::column_box):
      if (code == CBN_SELCHANGE) {
        const LRESULT chosen = SendMessageW(control(C::column_box), CB_GETCURSEL, 0, 0);
        // CB_ERR, which is -1, means nothing is chosen, and no column is passed on.
        if (chosen >= 0) session_->choose_column(static_cast<std::size_t>(chosen));
      }
      break;
    case id_of(C::delay_box):
    case id_of(C::jobs_box):
      // What was typed is shown as it is taken once the box is left.
      if (code == EN_KILLFOCUS) {
        // choices() parses and clamps, so writing it back shows what was taken: 2.34 typed in the
        // delay shows as 2.3, and 0 in jobs as 1.
        const ui::BatchChoices taken = choices();
        SetWindowTextW(control(C::delay_box), delay_text(taken.delay_seconds).c_str());
        SendMessageW(control(C::jobs_arrows), UDM_SETPOS32, 0, taken.jobs);
      }
      break;
    case id_of(C::start_button):
      if (code == BN_CLICKED) session_->start();
      break;
    case id_of(C::pause_button):
      if (code == BN_CLICKED) session_->pause_or_go_on();
      break;
    case id_of(C::stop_button):
      if (code == BN_CLICKED) session_->stop();
      break;
    case id_of(C::retry_button):
      if (code == BN_CLICKED) session_->retry_failed();
      break;
    case id_of(C::export_workbook_button):
      if (code == BN_CLICKED) choose_export_workbook();
      break;
    case id_of(C::export_csv_button):
      if (code == BN_CLICKED) choose_export_csv();
      break;
    case id_of(C::copy_button):
      if (code == BN_CLICKED) copy_selected();
      break;
    default:
      break;
  }
}

std::optional<LRESULT> BatchWindow::on_notify(const NMHDR& header) {
  if (!list_) return std::nullopt;
  if (const std::optional<LRESULT> result = list_->notify(header)) return result;
  // Ctrl+C or Ctrl+Insert copies, Ctrl+V pastes and Ctrl+A selects all; a negative GetKeyState
  // means the high bit is set, so Ctrl is down.
  if (header.hwndFrom == list_->handle() && header.code == LVN_KEYDOWN) {
    const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
    if (GetKeyState(VK_CONTROL) < 0) {
      if (key.wVKey == 'C' || key.wVKey == VK_INSERT) copy_selected();
      if (key.wVKey == 'V') paste_titles();
      if (key.wVKey == 'A') list_->select_all();
    }
    return 0;
  }
  if (header.hwndFrom == control(C::delay_arrows) && header.code == UDN_DELTAPOS) {
    // iDelta counts steps of half a second, negative for down.
    step_delay(reinterpret_cast<const NMUPDOWN&>(header).iDelta);
    return 1;  // the box holds the value, not the arrows
  }
  return std::nullopt;
}

void BatchWindow::on_drop(HDROP drop) {
  std::wstring path;
  // 0xFFFFFFFF asks how many files were dropped; only the first is read, sized with room for its
  // terminator and then trimmed to the length copied.
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    path.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
  }
  // DragFinish releases the drop whether or not a path was read.
  DragFinish(drop);
  // One file is read; the session says why not when a run is under way.
  if (!path.empty()) open_file(path);
}

void BatchWindow::step_delay(int steps) {
  // From 3.0 seconds one step up gives 3.5; the result never leaves 0 to 600.
  const double seconds = std::clamp(choices().delay_seconds + steps * kDelayStep, 0.0, kLongestDelay);
  SetWindowTextW(control(C::delay_box), delay_text(seconds).c_str());
}

void BatchWindow::choose_import_file() {
  FileQuestion question;
  question.title = from_utf8(ui::kBatchImportTitle);
  question.kinds = {{from_utf8(ui::kBatchTitleFiles), L"*.txt;*.csv;*.tsv;*.xlsx"},
                    {from_utf8(ui::kBatchAllFiles), L"*.*"}};
  if (const std::optional<std::wstring> path = ask_file_to_open(window_, question)) {
    session_->open_file(to_utf8(*path));
  }
}

void BatchWindow::choose_export_workbook() {
  FileQuestion question;
  question.title = from_utf8(ui::kBatchExportWorkbookTitle);
  question.kinds = {{from_utf8(ui::kBatchWorkbookFiles), L"*.xlsx"}};
  // The save question starts with the export name and the extension the filter expects.
  question.file_name = from_utf8(ui::kBatchExportName) + L".xlsx";
  question.extension = L"xlsx";
  if (const std::optional<std::wstring> path = ask_file_to_save(window_, question)) {
    session_->export_workbook(to_utf8(*path));
  }
}

void BatchWindow::choose_export_csv() {
  FileQuestion question;
  question.title = from_utf8(ui::kBatchExportCsvTitle);
  question.kinds = {{from_utf8(ui::kBatchCsvFiles), L"*.csv"}};
  question.file_name = from_utf8(ui::kBatchExportName) + L".csv";
  question.extension = L"csv";
  if (const std::optional<std::wstring> path = ask_file_to_save(window_, question)) {
    session_->export_csv(to_utf8(*path));
  }
}

void BatchWindow::copy_selected() {
  // When copy_rows gives no text, the clipboard is left as it was.
  if (const std::optional<std::string> text = session_->copy_rows(list_->selected())) {
    put_clipboard(window_, from_utf8(*text));
  }
}

void BatchWindow::paste_titles() { session_->paste(to_utf8(clipboard_text(window_))); }

void BatchWindow::say(const std::string& text) { SetWindowTextW(control(C::note), from_utf8(text).c_str()); }

void BatchWindow::rows_changed(std::size_t first, std::size_t last) {
  // Calls that come before the table exists are ignored.
  if (list_) list_->changed(first, last);
}

void BatchWindow::rows_reset() {
  if (list_) list_->reset(session_->rows().size());
}

void BatchWindow::state_changed() {
  if (!window_) return;
  // Paste follows import's state, and files may be dropped just when import is enabled.
  const ui::ButtonStates states = session_->buttons();
  const std::pair<BatchControl, bool> enabled[] = {
      {C::start_button, states.start},
      {C::pause_button, states.pause},
      {C::stop_button, states.stop},
      {C::retry_button, states.retry},
      {C::import_button, states.import},
      {C::paste_button, states.import},
      {C::column_box, states.column},
      {C::export_workbook_button, states.export_workbook},
      {C::export_csv_button, states.export_csv},
      {C::copy_button, states.copy},
  };
  for (const auto& [which, on] : enabled) EnableWindow(control(which), on ? TRUE : FALSE);
  DragAcceptFiles(window_, states.import ? TRUE : FALSE);
  const std::wstring pause = from_utf8(states.pause_caption);
  // Captions are set only when they differ, so an unchanged text is not written and redrawn on
  // each call.
  if (text_of(control(C::pause_button)) != pause) SetWindowTextW(control(C::pause_button), pause.c_str());

  const ui::BatchProgress progress = session_->progress();
  HWND bar = control(C::progress_bar);
  // A range of at least 1 keeps an empty batch from giving the bar a zero range; with 0 of 0 done
  // the bar stays empty.
  SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(std::max<std::size_t>(progress.total, 1)));
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(progress.done), 0);
  const std::wstring text = from_utf8(progress.text);
  if (text_of(control(C::progress_text)) != text) SetWindowTextW(control(C::progress_text), text.c_str());
}

void BatchWindow::show_columns(const std::vector<std::string>& names, std::size_t current) {
  HWND box = control(C::column_box);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : names) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(from_utf8(name).c_str()));
  }
  // current is selected only when there are names; an empty box is left with no selection.
  if (!names.empty()) SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
}

ui::BatchChoices BatchWindow::choices() const {
  ui::BatchChoices choices;
  // Index 1 is the second caption added in create_controls, kSearchCaption, and maps to
  // kHighlight; anything else, no selection included, is kKeywords.
  choices.method = SendMessageW(control(C::method_box), CB_GETCURSEL, 0, 0) == 1 ? BatchMethod::kHighlight
                                                                                 : BatchMethod::kKeywords;
  choices.proxies = to_utf8(text_of(control(C::proxies_box)));
  // A delay that is no number stays what it was by default; one out of range is brought into it.
  const std::wstring delay = text_of(control(C::delay_box));
  wchar_t* end = nullptr;
  // wcstod leaves end at the start when no number was read; 12.34 becomes 12.3, -5 becomes 0 and
  // 1000 becomes 600.
  const double seconds = std::wcstod(delay.c_str(), &end);
  if (end != delay.c_str() && std::isfinite(seconds)) {
    choices.delay_seconds = std::clamp(std::round(seconds * 10) / 10, 0.0, kLongestDelay);
  }
  // The arrows know only their range: a number typed beyond it is taken as the nearest end.
  const std::wstring jobs = text_of(control(C::jobs_box));
  const long typed = std::wcstol(jobs.c_str(), &end, 10);
  // A number below 1 becomes 1 and one above kMaxJobs becomes kMaxJobs; text that is no number
  // leaves the default.
  if (end != jobs.c_str()) choices.jobs = static_cast<int>(std::clamp<long>(typed, 1, kMaxJobs));
  return choices;
}

void BatchWindow::show_choices(const ui::BatchChoices& choices) {
  SendMessageW(control(C::method_box), CB_SETCURSEL, choices.method == BatchMethod::kHighlight ? 1 : 0, 0);
  SetWindowTextW(control(C::proxies_box), from_utf8(choices.proxies).c_str());
  SetWindowTextW(control(C::delay_box), delay_text(choices.delay_seconds).c_str());
  SendMessageW(control(C::jobs_arrows), UDM_SETPOS32, 0, choices.jobs);
}

bool BatchWindow::ask(const std::string& question) {
  // answer_questions, when set, answers in place of the message box.
  if (answer_questions) return answer_questions(question);
  return MessageBoxW(window_, from_utf8(question).c_str(), from_utf8(ui::kBatchWindowCaption).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void BatchWindow::post(std::function<void()> work) {
  const std::lock_guard<std::mutex> hold(mailbox_->lock);
  if (!mailbox_->window) return;
  // Only the post that finds the queue empty sends kRunMail; later posts join the queue until
  // run_mail empties it.
  const bool first = mailbox_->work.empty();
  mailbox_->work.push_back(std::move(work));
  // One message wakes the window for all that waits.
  if (first) PostMessageW(mailbox_->window, kRunMail, 0, 0);
}

void BatchWindow::post_after(int milliseconds, std::function<void()> work) {
  if (!window_) return;
  // Each delayed work gets its own timer id and waits in timers_ under it.
  const UINT_PTR id = next_timer_++;
  // A negative delay counts as 0; if SetTimer fails the work is dropped.
  if (SetTimer(window_, id, static_cast<UINT>(std::max(milliseconds, 0)), nullptr)) {
    timers_.emplace(id, std::move(work));
  }
}

void BatchWindow::run_mail() {
  std::deque<std::function<void()>> work;
  {
    const std::lock_guard<std::mutex> hold(mailbox_->lock);
    // Swapping the queue out under the lock lets the work run without holding it; work posted
    // meanwhile goes into the emptied queue and sends a message of its own.
    work.swap(mailbox_->work);
  }
  for (std::function<void()>& each : work) {
    if (!window_) return;  // a piece of work closed the window
    each();
  }
}

void BatchWindow::run_timer(UINT_PTR id) {
  // Timers fire once: the timer is killed and the work taken out of timers_ before it runs, so
  // work that sets a new timer leaves this entry alone.
  KillTimer(window_, id);
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  std::function<void()> work = std::move(found->second);
  timers_.erase(found);
  work();
}

}  // namespace lexomir::win32
