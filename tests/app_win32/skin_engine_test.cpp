// The Windows skin engine, loaded as the program loads it: by file, its entry looked up by name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app_win32/main_window.h"
#include "window/control_names.h"

namespace lexomir::win32 {
namespace {

using Entry = int(__stdcall*)(const char*, const char*);

// Skin 23's window colour.
constexpr COLORREF kSkinWindow = RGB(0xed, 0xf1, 0xf6);

// The colour a control fills with when given this brush for this DC.
COLORREF fill_colour(HDC dc, HBRUSH brush) {
  if (brush == GetStockObject(DC_BRUSH)) return GetDCBrushColor(dc);
  LOGBRUSH fill{};
  GetObjectW(brush, sizeof fill, &fill);
  return fill.lbColor;
}

// Dispatches the thread's messages until none is left.
void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// What the screen shows at the right end of a control, past its caption: its background.
COLORREF background_of(HWND control) {
  RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT area;
  GetClientRect(control, &area);
  POINT at{area.right - 2, area.bottom / 2};
  ClientToScreen(control, &at);
  HDC dc = GetDC(nullptr);
  const COLORREF colour = GetPixel(dc, at.x, at.y);
  ReleaseDC(nullptr, dc);
  return colour;
}

class SkinEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "Wine makes no window without an X display (make test-windows has one)";
    library_ = LoadLibraryA(LEXOMIR_TEST_ENGINE);
    ASSERT_NE(library_, nullptr);
    entry_ = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library_, "SkinH_AttachEx")));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  HMODULE library_ = nullptr;
  Entry entry_ = nullptr;
};

TEST_F(SkinEngineTest, DressesTheWindowWithTheSkinsColoursAndKeepsTheProgramsOwn) {
  MainWindow window(ui::MethodSet{});
  ASSERT_EQ(entry_(LEXOMIR_TEST_SKIN, ""), 0);
  // Skin 23's window colour reaches the controls the window colours; the label stays the program's blue.
  HDC dc = GetDC(window.window());
  const auto brush =
      reinterpret_cast<HBRUSH>(SendMessageW(window.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                            reinterpret_cast<LPARAM>(window.find(ui::kRadioZhidao))));
  EXPECT_EQ(fill_colour(dc, brush), kSkinWindow);
  EXPECT_EQ(GetTextColor(dc), RGB(0x1e, 0x2a, 0x36));
  SendMessageW(window.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(window.find(ui::kLabel)));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 136, 255));
  ReleaseDC(window.window(), dc);
}

TEST_F(SkinEngineTest, AWindowOpenedAfterTheSkinWasAppliedIsDressedToo) {
  MainWindow window(ui::MethodSet{});
  ASSERT_EQ(entry_(LEXOMIR_TEST_SKIN, ""), 0);
  // A window of the program's opened later (the batch window), with a label made in it.
  WNDCLASSEXW later_class{};
  later_class.cbSize = sizeof later_class;
  later_class.lpfnWndProc = &DefWindowProcW;
  later_class.hInstance = GetModuleHandleW(nullptr);
  later_class.lpszClassName = L"LexomirSkinTestLater";
  RegisterClassExW(&later_class);
  HWND later = CreateWindowExW(0, L"LexomirSkinTestLater", L"later", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(later, nullptr);
  HWND label = CreateWindowExW(0, L"STATIC", L"label", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, later, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  // The skin's colours reach its controls, as they reach the main window's.
  HDC dc = GetDC(later);
  SendMessageW(later, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
  EXPECT_EQ(GetBkColor(dc), RGB(0xed, 0xf1, 0xf6));
  EXPECT_EQ(GetTextColor(dc), RGB(0x1e, 0x2a, 0x36));
  ReleaseDC(later, dc);
  DestroyWindow(later);
}

TEST_F(SkinEngineTest, TheRadioButtonsKeepTheSkinsBackgroundWhenClickedAndRepainted) {
  MainWindow window(ui::MethodSet{});
  ASSERT_EQ(entry_(LEXOMIR_TEST_SKIN, ""), 0);
  ShowWindow(window.window(), SW_SHOWNORMAL);
  UpdateWindow(window.window());
  pump();
  for (const char* clicked : {ui::kRadioSearch, ui::kRadioZhidao, ui::kRadioSearch}) {
    SCOPED_TRACE(clicked);
    SendMessageW(window.find(clicked), BM_CLICK, 0, 0);
    pump();
    for (const char* control : {ui::kRadioZhidao, ui::kRadioSearch, ui::kLabel}) {
      EXPECT_EQ(background_of(window.find(control)), kSkinWindow) << control;
    }
  }
}

TEST_F(SkinEngineTest, RefusesWhatIsNoSkin) {
  EXPECT_EQ(entry_(write("lexomir-not-a-skin.she", "QWidget { color: #ff0000; }").c_str(), ""), -1);
  EXPECT_EQ(entry_(write("lexomir-short.she", std::string(".SHE\0", 5)).c_str(), ""), -1);
  EXPECT_EQ(entry_("Z:\\no\\such\\folder\\skin.she", ""), -1);
  EXPECT_EQ(entry_(nullptr, ""), -1);
  // A sheet without the rules keeps the engine's own colours and is still a skin.
  EXPECT_EQ(entry_(write("lexomir-bare.she", std::string(".SHE\0\3", 6)).c_str(), ""), 0);
}

}  // namespace
}  // namespace lexomir::win32
