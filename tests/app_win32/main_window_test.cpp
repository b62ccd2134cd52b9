// The Win32 main window, created hidden: its controls, their places and states, the handlers, and the
// window operations called from another thread while the window's thread keeps its messages flowing.
#include "app_win32/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app_win32/ui_font.h"
#include "app_win32/wide_text.h"
#include "tests/app_win32/window_probe.h"
#include "tests/support/main_window_places.h"
#include "window/captions.h"
#include "window/control_names.h"
#include "window/links.h"

namespace lexomir::win32 {
namespace {

using namespace std::chrono_literals;

// Reads the narrow CF_TEXT bytes that a program without Unicode would paste. Distinct markers for
// an unopened clipboard and for one with no text keep both apart from an empty copy.
Text clipboard_ansi_bytes() {
  Text bytes;
  if (!OpenClipboard(nullptr)) return "<not opened>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    bytes = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  } else {
    bytes = "<no text>";
  }
  CloseClipboard();
  return bytes;
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Each method only counts its runs. The counters are atomic because methods run on their own
  // thread. They are declared before window_, so they are built before the window that captures
  // them and destroyed after it.
  MainWindowTest()
      : window_(ui::MethodSet{[this](WindowOperations&) { ++keyword_runs_; },
                              [this](WindowOperations&) { ++highlight_runs_; }}) {}

  // The window itself is built in the constructor. Only the tests are skipped when there is no
  // display.
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "Wine makes no window without an X display (make test-windows has one)";
  }

  HWND by_name(const char* name) { return window_.find(name); }
  bool enabled(const char* name) { return IsWindowEnabled(by_name(name)) != FALSE; }
  bool checked(const char* name) { return SendMessageW(by_name(name), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void click(const char* name) { SendMessageW(by_name(name), BM_CLICK, 0, 0); }
  // Sends one WM_CHAR per character, as typing would, so the question box's own per-character
  // limit is exercised rather than bypassed.
  void type(const std::wstring& text) {
    for (wchar_t c : text) SendMessageW(by_name(ui::kQuestionBox), WM_CHAR, c, 0);
  }

  std::atomic<int> keyword_runs_{0};
  std::atomic<int> highlight_runs_{0};
  MainWindow window_;
};

TEST_F(MainWindowTest, ControlsHaveTheirNamesKindsPlacesAndCaptions) {
  ASSERT_NE(window_.window(), nullptr);
  ASSERT_EQ(window_.dpi(), 96) << "the places below are at 96 DPI";
  struct Expected {
    const char* name;
    const wchar_t* kind;
    const char* caption;  // nullptr: not compared
  };
  const Expected expected[] = {
      {ui::kBanner, L"Static", nullptr},
      {ui::kGroupQuestion, L"Button", ui::kQuestionGroupCaption},
      {ui::kQuestionBox, L"Edit", ""},
      {ui::kGroupMethod, L"Button", ui::kMethodGroupCaption},
      {ui::kRadioZhidao, L"Button", ui::kZhidaoCaption},
      {ui::kRadioSearch, L"Button", ui::kSearchCaption},
      {ui::kLabel, L"Static", ui::kLabelText},
      {ui::kGroupProxy, L"Button", ui::kProxyGroupCaption},
      {ui::kProxyBox, L"Edit", ""},
      {ui::kGroupResult, L"Button", ui::kResultGroupCaption},
      {ui::kResultBox, L"Edit", ""},
      {ui::kClearButton, L"Button", ui::kClearCaption},
      {ui::kOneClickButton, L"Button", ui::kOneClickCaption},
      {ui::kCopyButton, L"Button", ui::kCopyCaption},
      {ui::kFeedbackLink, L"SysLink", nullptr},
      {ui::kContactLink, L"SysLink", nullptr},
      {ui::kBatchLink, L"SysLink", nullptr},
  };
  for (const Expected& control_kind : expected) {
    SCOPED_TRACE(control_kind.name);
    HWND control = by_name(control_kind.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(lstrcmpiW(class_of(control).c_str(), control_kind.kind), 0) << class_of(control).size();
    if (control_kind.caption) {
      EXPECT_EQ(text_of(control), from_utf8(control_kind.caption));
    }
    // The style bit is checked rather than IsWindowVisible, because the main window is hidden and
    // IsWindowVisible is false for any child of a hidden parent.
    EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_NE(GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE, 0);
  }
  // Where the description of the window puts them.
  for (const testing::ExpectedPlace& place : testing::kExpectedPlaces) {
    SCOPED_TRACE(place.name);
    HWND control = by_name(place.name);
    ASSERT_NE(control, nullptr);
    const RECT rect = client_rect_of(control);
    EXPECT_EQ(rect.top, place.client_y);
    EXPECT_EQ(rect.bottom - rect.top, place.height);
    // The batch link is sized to its text and centred in its place. The sum of its edges must
    // equal twice the place's midpoint to within one pixel of rounding. For a place at 100 that is
    // 200 wide, a link from 160 to 240 gives 400.
    if (std::strcmp(place.name, ui::kBatchLink) == 0) {
      // Its text centred in its place: the link is as wide as its text, in the middle of the place.
      EXPECT_GE(rect.left, place.client_x);
      EXPECT_LE(rect.right, place.client_x + place.width);
      EXPECT_NEAR(rect.left + rect.right, 2 * place.client_x + place.width, 1);
      continue;
    }
    EXPECT_EQ(rect.left, place.client_x);
    EXPECT_EQ(rect.right - rect.left, place.width);
  }
  // Each caption only has to appear somewhere in its link's text, since a link control's text may
  // carry markup around the caption.
  EXPECT_NE(text_of(by_name(ui::kFeedbackLink)).find(from_utf8(ui::kFeedbackCaption)), std::wstring::npos);
  EXPECT_NE(text_of(by_name(ui::kContactLink)).find(from_utf8(ui::kContactCaption)), std::wstring::npos);
  EXPECT_NE(text_of(by_name(ui::kBatchLink)).find(from_utf8(ui::kBatchCaption)), std::wstring::npos);
  EXPECT_EQ(text_of(window_.window()), L"Lexomir");
  RECT outer;
  GetWindowRect(window_.window(), &outer);
  EXPECT_EQ(outer.right - outer.left, testing::kExpectedOuterWidth);
  EXPECT_EQ(outer.bottom - outer.top, testing::kExpectedOuterHeight);
  const LONG_PTR style = GetWindowLongPtrW(window_.window(), GWL_STYLE);
  // With no thick frame and no maximize box the window cannot be resized, but it keeps its system
  // menu, its minimize box and its title bar.
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION), WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION);
}

TEST_F(MainWindowTest, StartsWithTheQuestionMethodTheProxyOpenAndTheButtonIdle) {
  EXPECT_TRUE(checked(ui::kRadioZhidao));
  EXPECT_FALSE(checked(ui::kRadioSearch));
  EXPECT_TRUE(enabled(ui::kGroupProxy));
  EXPECT_TRUE(enabled(ui::kProxyBox));
  EXPECT_TRUE(enabled(ui::kOneClickButton));
  // No default button: Enter presses none.
  for (const char* button : {ui::kClearButton, ui::kOneClickButton, ui::kCopyButton}) {
    EXPECT_EQ(GetWindowLongPtrW(by_name(button), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << button;
  }
}

TEST_F(MainWindowTest, TabWalksTheControlsTopToBottom) {
  // Only the first radio appears, because a radio pair is one tab stop. Tab goes from the Zhidao
  // radio straight to the proxy box.
  const char* order[] = {ui::kQuestionBox, ui::kRadioZhidao,    ui::kProxyBox,  ui::kResultBox,
                         ui::kClearButton, ui::kOneClickButton, ui::kCopyButton};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(window_.window(), by_name(order[i]), FALSE), by_name(order[i + 1]))
        << order[i];
  }
}

TEST_F(MainWindowTest, TheRadioPairOpensAndClosesTheProxyGroupKeepingItsText) {
  SetWindowTextW(by_name(ui::kProxyBox), L"127.0.0.1:8080");
  click(ui::kRadioSearch);
  EXPECT_TRUE(checked(ui::kRadioSearch));
  EXPECT_FALSE(checked(ui::kRadioZhidao));
  EXPECT_FALSE(enabled(ui::kGroupProxy));
  EXPECT_FALSE(enabled(ui::kProxyBox));
  // Clicking the radio that is already checked must not open the proxy group again.
  click(ui::kRadioSearch);
  EXPECT_FALSE(enabled(ui::kProxyBox));
  // A handler whose own button reads as unchecked does nothing.
  window_.on_zhidao_clicked();
  EXPECT_FALSE(enabled(ui::kProxyBox));
  // Going back to Zhidao opens the group again with the address typed earlier still in it.
  click(ui::kRadioZhidao);
  EXPECT_TRUE(enabled(ui::kGroupProxy));
  EXPECT_TRUE(enabled(ui::kProxyBox));
  EXPECT_EQ(text_of(by_name(ui::kProxyBox)), L"127.0.0.1:8080");
}

TEST_F(MainWindowTest, OneClickStartsTheCheckedMethodOnAThreadOfItsOwn) {
  click(ui::kOneClickButton);
  // Messages are pumped while waiting, because the method runs on a thread of its own and the
  // count changes there.
  ASSERT_TRUE(pump_until([&] { return keyword_runs_ == 1; }));
  click(ui::kRadioSearch);
  click(ui::kOneClickButton);
  ASSERT_TRUE(pump_until([&] { return highlight_runs_ == 1; }));
  EXPECT_EQ(keyword_runs_, 1);
  // Neither checked: nothing starts.
  SendMessageW(by_name(ui::kRadioSearch), BM_SETCHECK, BST_UNCHECKED, 0);
  window_.one_click_dispatch();
  pump_until([] { return false; }, 1s);
  EXPECT_EQ(keyword_runs_ + highlight_runs_, 2);
}

TEST_F(MainWindowTest, TheQuestionBoxStopsWhatIsTypedOrPastedAt452Bytes) {
  HWND box = by_name(ui::kQuestionBox);
  // Counted in GBK bytes: 500 letters stop at 452 letters, and 300 two-byte characters stop at 226
  // characters, which is 452 bytes.
  type(std::wstring(500, L'a'));
  EXPECT_EQ(to_gbk(text_of(box)).size(), 452u);
  SetWindowTextW(box, L"");
  type(std::wstring(300, L'\x4e2d'));  // 中
  EXPECT_EQ(text_of(box).size(), 226u);
  // One byte left: a two-byte character does not fit, a letter does.
  SetWindowTextW(box, std::wstring(451, L'b').c_str());
  SendMessageW(box, EM_SETSEL, 451, 451);
  type(L"\x4e2d");
  EXPECT_EQ(text_of(box).size(), 451u);
  type(L"c");
  EXPECT_EQ(to_gbk(text_of(box)).size(), 452u);
  // Pasted text is cut where it stops fitting, at a character's edge.
  SetWindowTextW(box, std::wstring(450, L'b').c_str());
  SendMessageW(box, EM_SETSEL, 450, 450);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::wstring pasted = L"a\x4e2d\x4e2d";
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  SendMessageW(box, WM_PASTE, 0, 0);
  EXPECT_EQ(text_of(box), std::wstring(450, L'b') + L"a");
  // The other boxes take text of any length.
  const std::wstring long_text(100000, L'x');
  SetWindowTextW(by_name(ui::kProxyBox), long_text.c_str());
  EXPECT_EQ(text_of(by_name(ui::kProxyBox)).size(), long_text.size());
}

TEST_F(MainWindowTest, OperationsFromAMethodThreadReachTheControls) {
  auto operations = window_.operations();
  SetWindowTextW(by_name(ui::kQuestionBox), L"\x5317\x4eac\x5927\x5b66");  // 北京大学
  SetWindowTextW(by_name(ui::kProxyBox), L"127.0.0.1:3128");
  Text question;
  Text proxy;
  Text result;
  bool held = false;
  bool not_held = true;
  std::atomic<bool> done{false};
  // Each operation reads or changes controls owned by the window's thread. This thread therefore
  // pumps messages until the method thread is done and joins it only afterwards. Joining first
  // could leave both threads waiting on each other whenever an operation waits on the window's
  // thread.
  std::thread method([&] {
    question = operations->read_question_text();
    proxy = operations->read_proxy_text();
    operations->set_button_enabled(false);
    operations->set_button_caption("\xb7\xd6\xb4\xca\xd6\xd0");  // 分词中
    operations->set_result_text("");
    operations->append_result_text("\xb1\xb1\xbe\xa9\xa3\xbb");  // 北京；
    operations->append_result_text("\xb4\xf3\xd1\xa7\xa3\xbb");  // 大学；
    result = operations->read_result_text();
    held = operations->result_contains("\xb4\xf3\xd1\xa7");
    // Text that was never appended must not be reported as found.
    not_held = operations->result_contains("\xcd\xbc\xca\xe9");
    done = true;
  });
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  method.join();
  // The question box's text comes back as the GBK bytes of the characters set above, and the
  // result as the two appended pieces joined in order.
  EXPECT_EQ(question, "\xb1\xb1\xbe\xa9\xb4\xf3\xd1\xa7");
  EXPECT_EQ(proxy, "127.0.0.1:3128");
  EXPECT_FALSE(enabled(ui::kOneClickButton));
  EXPECT_EQ(text_of(by_name(ui::kOneClickButton)), L"\x5206\x8bcd\x4e2d");
  EXPECT_EQ(result, "\xb1\xb1\xbe\xa9\xa3\xbb\xb4\xf3\xd1\xa7\xa3\xbb");
  EXPECT_TRUE(held);
  EXPECT_FALSE(not_held);
  // Appended text cannot be undone.
  EXPECT_EQ(SendMessageW(by_name(ui::kResultBox), EM_CANUNDO, 0, 0), 0);
}

TEST_F(MainWindowTest, ARunWithoutWordsLeavesItsReasonAsAHintOutsideTheText) {
  RunReport report;
  report.verdict = Verdict::kBlocked;
  // A blocked run sets a hint but writes nothing into the result box. Setting the result text
  // clears the hint, and an ok verdict sets none.
  window_.operations()->show_run_outcome(report);
  EXPECT_FALSE(window_.hint().empty());
  EXPECT_EQ(text_of(by_name(ui::kResultBox)), L"");
  window_.operations()->set_result_text("");
  EXPECT_TRUE(window_.hint().empty());
  report.verdict = Verdict::kOk;
  window_.operations()->show_run_outcome(report);
  EXPECT_TRUE(window_.hint().empty());
}

TEST_F(MainWindowTest, CopyPutsTheResultOnTheClipboardAsGbkAndClearEmptiesBothBoxes) {
  window_.operations()->set_result_text("\xb1\xb1\xbe\xa9\xa3\xbb");
  click(ui::kCopyButton);
  EXPECT_EQ(clipboard_ansi_bytes(), "\xb1\xb1\xbe\xa9\xa3\xbb");
  SetWindowTextW(by_name(ui::kQuestionBox), L"q");
  SetWindowTextW(by_name(ui::kProxyBox), L"127.0.0.1:1");
  // Clear empties the question and result boxes but leaves the proxy address alone.
  click(ui::kClearButton);
  EXPECT_EQ(text_of(by_name(ui::kQuestionBox)), L"");
  EXPECT_EQ(text_of(by_name(ui::kResultBox)), L"");
  EXPECT_EQ(text_of(by_name(ui::kProxyBox)), L"127.0.0.1:1");
  // An empty result box leaves an empty text there.
  click(ui::kCopyButton);
  EXPECT_EQ(clipboard_ansi_bytes(), "");
}

TEST_F(MainWindowTest, EscClosesTheWindowFromAnyControlAndEnterInTheProxyBoxDoesNothing) {
  MSG enter{by_name(ui::kProxyBox), WM_CHAR, L'\r', 0, 0, {}};
  // True from pre_translate means the message was consumed, so Enter in the proxy box reaches
  // neither the box nor any default button.
  EXPECT_TRUE(window_.pre_translate(enter));
  MSG escape{by_name(ui::kResultBox), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(window_.pre_translate(escape));
  // Closing goes through the message queue, so messages are pumped until the window reports it has
  // been destroyed.
  ASSERT_TRUE(pump_until([&] { return window_.window() == nullptr; }));
}

TEST_F(MainWindowTest, TheBatchLinkOpensTheBatchWindow) {
  int opened = 0;
  window_.set_batch_opener([&] { ++opened; });
  // A mouse click and the Enter key each call the opener once, so two notifications give two
  // calls.
  for (const UINT code : {static_cast<UINT>(NM_CLICK), static_cast<UINT>(NM_RETURN)}) {
    NMLINK link{};
    link.hdr.hwndFrom = by_name(ui::kBatchLink);
    link.hdr.idFrom = kIdBatchLink;
    link.hdr.code = code;
    SendMessageW(window_.window(), WM_NOTIFY, kIdBatchLink, reinterpret_cast<LPARAM>(&link));
  }
  EXPECT_EQ(opened, 2);
}

// Whether the control's font has every character of its text: a missing one shows as an empty box.
bool font_has_every_character(HWND control, const std::wstring& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  std::vector<WORD> glyphs(text.size());
  const DWORD done = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                      GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return done == text.size() && std::find(glyphs.begin(), glyphs.end(), 0xffff) == glyphs.end();
}

TEST_F(MainWindowTest, EveryCaptionAndTypedChineseHasItsCharactersInTheFontWhateverTheLocale) {
  for (const char* name :
       {ui::kGroupQuestion, ui::kGroupMethod, ui::kRadioZhidao, ui::kRadioSearch, ui::kLabel, ui::kGroupProxy,
        ui::kGroupResult, ui::kClearButton, ui::kOneClickButton, ui::kCopyButton}) {
    EXPECT_TRUE(font_has_every_character(by_name(name), text_of(by_name(name)))) << name;
  }
  for (const char* box : {ui::kQuestionBox, ui::kProxyBox, ui::kResultBox}) {
    EXPECT_TRUE(font_has_every_character(by_name(box), L"\x5317\x4eac\x5927\x5b66\xff1b"))
        << box;  // 北京大学；
  }
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(by_name(ui::kQuestionBox), WM_GETFONT, 0, 0)), sizeof font,
             &font);
  // The question box's font must use the GB2312 character set. If it does not, no face with
  // Chinese characters was found.
  EXPECT_EQ(font.lfCharSet, GB2312_CHARSET) << "no face with Chinese characters is installed";
}

TEST(ChineseFace, OursFirstThenAnyThatHasTheCharacters) {
  const std::vector<std::wstring> windows = {L"Arial", L"SimSun", L"Microsoft YaHei UI", L"SimHei"};
  // The pick is not simply the first face listed. A preferred face wins over those listed before
  // it, a name matched without regard to case keeps the spelling it was given, and an empty list
  // gives an empty name.
  EXPECT_EQ(choose_chinese_face(windows), L"Microsoft YaHei UI");
  const std::vector<std::wstring> old_windows = {L"SimHei", L"simsun"};
  EXPECT_EQ(choose_chinese_face(old_windows), L"simsun");
  const std::vector<std::wstring> linux_fonts = {L"AR PL UMing CN", L"WenQuanYi Micro Hei"};
  EXPECT_EQ(choose_chinese_face(linux_fonts), L"WenQuanYi Micro Hei");
  const std::vector<std::wstring> unknown = {L"Some Song", L"Other Hei"};
  EXPECT_EQ(choose_chinese_face(unknown), L"Some Song");
  EXPECT_EQ(choose_chinese_face({}), L"");
}

TEST_F(MainWindowTest, TheHintLabelsTwoLinesFitItsHeightAtEveryDpi) {
  // The suggested window size is the 96-DPI outer size scaled by MulDiv. The label's inner height
  // is 24 scaled the same way: 30 at 120 DPI, 36 at 144 and 48 at 192.
  for (const int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    RECT suggested{0, 0, MulDiv(ui::kOuterWidth, dpi, 96), MulDiv(ui::kOuterHeight, dpi, 96)};
    SendMessageW(window_.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    HWND label = by_name(ui::kLabel);
    RECT inside;
    GetClientRect(label, &inside);
    ASSERT_EQ(inside.bottom, MulDiv(24, dpi, 96));
    EXPECT_LE(2 * line_height(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0))), inside.bottom);
    // And the text does take two lines there, not three.
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT needed = inside;
    const std::wstring text = text_of(label);
    // DT_CALCRECT measures the wrapped text within the label's width without drawing it. The
    // needed height fitting inside the label means the text wraps to no more than the lines that
    // fit.
    DrawTextW(dc, text.c_str(), -1, &needed, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    EXPECT_LE(needed.bottom, inside.bottom);
  }
}

TEST_F(MainWindowTest, AWindowPartlyOffItsMonitorIsMovedIntoTheWorkArea) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window_.window(), MONITOR_DEFAULTTONEAREST), &monitor));
  RECT outer;
  GetWindowRect(window_.window(), &outer);
  // Where it starts: inside.
  EXPECT_GE(outer.top, monitor.rcWork.top);
  EXPECT_GE(outer.left, monitor.rcWork.left);
  // Its title bar above the screen and its right side past it, as a high DPI on a small screen leaves it.
  SetWindowPos(window_.window(), nullptr, monitor.rcWork.right - 100, monitor.rcWork.top - 40, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  window_.keep_inside_work_area();
  RECT kept;
  GetWindowRect(window_.window(), &kept);
  EXPECT_EQ(kept.top, monitor.rcWork.top);
  EXPECT_EQ(kept.right, monitor.rcWork.right);
  EXPECT_EQ(kept.bottom - kept.top, outer.bottom - outer.top);
}

// Centred on a screen smaller than itself (144 DPI on 1024 x 768), the window would put its title bar above
// the screen; it starts inside its monitor's work area instead, whatever the DPI it is made at.
TEST(MainWindowPlacement, StartsWithItsTitleBarInsideTheWorkArea) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "Wine makes no window without an X display";
  // The window is built with an empty method set, because only its first position is checked.
  MainWindow window(ui::MethodSet{});
  ASSERT_NE(window.window(), nullptr);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window.window(), MONITOR_DEFAULTTONEAREST), &monitor));
  RECT outer;
  GetWindowRect(window.window(), &outer);
  // Its height is the system's to cap (Wine keeps a window within the screen's height and its frame).
  EXPECT_GE(outer.top, monitor.rcWork.top) << "at " << window.dpi() << " DPI";
  EXPECT_GE(outer.left, monitor.rcWork.left);
  EXPECT_LE(outer.right, monitor.rcWork.right);
}

TEST_F(MainWindowTest, ANewDpiScalesEveryControlAndTheFont) {
  // At 192 DPI the copy button's 96-DPI place, left 256, top 452 and width 97, must exactly
  // double. The font must be twice the height of the stock GUI font.
  RECT suggested{0, 0, 2 * ui::kOuterWidth, 2 * ui::kOuterHeight};
  SendMessageW(window_.window(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  const RECT rect = client_rect_of(by_name(ui::kCopyButton));
  EXPECT_EQ(rect.left, 2 * 256);
  EXPECT_EQ(rect.top, 2 * 452);
  EXPECT_EQ(rect.right - rect.left, 2 * 97);
  LOGFONTW normal{};
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof normal, &normal);
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(by_name(ui::kCopyButton), WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_EQ(font.lfHeight, 2 * normal.lfHeight);
}

}  // namespace
}  // namespace lexomir::win32
