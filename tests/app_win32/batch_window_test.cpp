// The Win32 batch window, created hidden, as a view of the batch session: its controls and where they sit,
// 100,000 titles in the virtual list, a file dropped on it, the settings boxes read and shown, the buttons
// following the session, rows copied for a spreadsheet, and work handed over from another thread. Runs
// against a search service are the end-to-end script's (tests/windows/batch_window_end_to_end.py).
#include "app_win32/batch_window.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app_win32/wide_text.h"
#include "tests/app_win32/window_probe.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"
#include "window/batch_captions.h"
#include "window/batch_table.h"

namespace lexomir::win32 {
namespace {

using namespace std::chrono_literals;
using C = BatchControl;

// Reads the clipboard's wide text. The "<not opened>" marker differs from any row text, so a
// clipboard that cannot be opened fails the comparison instead of passing as empty. With no wide
// text on the clipboard it returns an empty string.
std::wstring clipboard_unicode() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"<not opened>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    // The text is copied into the string while the handle is locked. The clipboard still owns the
    // memory, so it is only unlocked and never freed here.
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// The text the list shows in a cell, asked of the list as a screen reader would.
std::wstring list_cell(HWND list, int row, int column) {
  // Text longer than the 511 characters this buffer holds comes back cut off. Column 0 is the item
  // itself and higher columns are its sub-items. For an owner-data list the control gets this text
  // from its parent on demand, so the result is what the window supplies for that row.
  wchar_t buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(std::size(buffer));
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

class BatchWindowTest : public ::testing::Test {
 protected:
  // The window is made in SetUp and not in the constructor, so a test skipped for lack of a
  // display never builds one. Its data folder sits in the fixture's temporary folder.
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "Wine makes no window without an X display (make test-windows has one)";
    ASSERT_TRUE(folder_.ok());
    BatchWindowConfig config;
    config.host = "127.0.0.1:9";  // nothing is asked here
    config.data_folder = folder_.path();
    window_ = std::make_unique<BatchWindow>(std::move(config));
    ASSERT_NE(window_->window(), nullptr);
    // Each question the window would put to the user is recorded and answered yes, so no test
    // stops on a modal prompt.
    window_->answer_questions = [this](const std::string& question) {
      questions_.push_back(question);
      return true;
    };
  }

  HWND by_name(const char* name) { return window_->find(name); }
  bool enabled(const char* name) { return IsWindowEnabled(by_name(name)) != FALSE; }
  // Writes count lines, the Chinese name followed by 1 up to count, each ending in a newline, to
  // titles.txt in the temporary folder and returns its path. For example, titles_file(3) gives
  // three lines ending in 1, 2 and 3.
  std::string titles_file(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "北京大学" + std::to_string(i) + "\n";
    const std::string path = folder_.file("titles.txt");
    testing::write(path, text);
    return path;
  }

  testing::TempDir folder_;
  std::unique_ptr<BatchWindow> window_;
  std::vector<std::string> questions_;
};

TEST_F(BatchWindowTest, HasTheLinuxWindowsControlsInRowsThatTheTableFills) {
  EXPECT_EQ(text_of(window_->window()), from_utf8(ui::kBatchWindowCaption));
  // Every place checked below is a 96-DPI pixel, so a different system DPI would move them all.
  ASSERT_EQ(window_->dpi(), 96) << "the places below are at 96 DPI";
  const struct {
    const char* name;
    const wchar_t* kind;
    const char* caption;  // nullptr: not compared
  } expected[] = {
      {"batchImport", L"Button", ui::kBatchImportCaption},
      {"batchPaste", L"Button", ui::kBatchPasteCaption},
      {"batchColumn", L"ComboBox", nullptr},
      {"batchMethod", L"ComboBox", nullptr},
      {"batchProxies", L"Edit", ""},
      {"batchDelay", L"Edit", "1.0"},
      {"batchJobs", L"Edit", "1"},
      {"batchTable", L"SysListView32", nullptr},
      {"batchProgress", L"msctls_progress32", nullptr},
      {"batchProgressText", L"Static", nullptr},
      {"batchStart", L"Button", ui::kBatchStartCaption},
      {"batchPause", L"Button", nullptr},
      {"batchStop", L"Button", ui::kBatchStopCaption},
      {"batchRetry", L"Button", ui::kBatchRetryCaption},
      {"batchExportXlsx", L"Button", ui::kBatchExportWorkbookCaption},
      {"batchExportCsv", L"Button", ui::kBatchExportCsvCaption},
      {"batchCopy", L"Button", ui::kBatchCopyCaption},
      {"batchNote", L"Static", ui::kBatchFirstNote},
  };
  RECT client;
  GetClientRect(window_->window(), &client);
  for (const auto& control : expected) {
    SCOPED_TRACE(control.name);
    HWND found = by_name(control.name);
    ASSERT_NE(found, nullptr);
    // Class names are compared without regard to case, since the registered spelling of a class
    // such as the list view's may differ in case. The size is streamed so that a failure shows the
    // name's length.
    EXPECT_EQ(lstrcmpiW(class_of(found).c_str(), control.kind), 0) << class_of(found).size();
    if (control.caption) {
      EXPECT_EQ(text_of(found), from_utf8(control.caption));
    }
    // Each control must lie wholly inside the client area, whose size must also be exactly the
    // layout's constant at 96 DPI.
    const RECT at = client_rect_of(found);
    EXPECT_GE(at.left, 0);
    EXPECT_GE(at.top, 0);
    EXPECT_LE(at.right, client.right);
    EXPECT_LE(at.bottom, client.bottom);
  }
  EXPECT_EQ(client.right, kBatchClientWidth);
  EXPECT_EQ(client.bottom, kBatchClientHeight);
  // Top to bottom: the source row, the settings row, the table, the progress, the buttons, the note.
  const char* column[] = {"batchImport",   "batchMethod", "batchTable",
                          "batchProgress", "batchStart",  "batchNote"};
  // Neighbours are compared pairwise, a bottom against the next top, so touching edges pass and
  // overlapping ones fail.
  for (std::size_t i = 0; i + 1 < std::size(column); ++i) {
    EXPECT_LE(client_rect_of(by_name(column[i])).bottom, client_rect_of(by_name(column[i + 1])).top)
        << column[i] << " above " << column[i + 1];
  }
  // Left to right along the settings row, the proxies box taking what is left.
  const char* settings[] = {"batchMethod", "batchProxies", "batchDelay", "batchJobs"};
  for (std::size_t i = 0; i + 1 < std::size(settings); ++i) {
    EXPECT_LE(client_rect_of(by_name(settings[i])).right, client_rect_of(by_name(settings[i + 1])).left)
        << settings[i];
  }
  // The proxies box is the one that stretches, so it must be left more than 200 pixels.
  EXPECT_GT(client_rect_of(by_name("batchProxies")).right - client_rect_of(by_name("batchProxies")).left,
            200);

  // The list holds no rows of its own: it asks for each cell it shows.
  HWND list = by_name("batchTable");
  // LVS_OWNERDATA is what lets 100,000 rows be shown without the control storing them.
  EXPECT_NE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA, 0);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // The header's column count and then each caption, in order, must match the shared column table.
  // A caption over 63 characters would be cut by the buffer below and fail.
  ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(ui::kBatchColumns));
  for (std::size_t i = 0; i < ui::kBatchColumns; ++i) {
    wchar_t caption[64] = {};
    LVCOLUMNW column_info{};
    column_info.mask = LVCF_TEXT;
    column_info.pszText = caption;
    column_info.cchTextMax = 64;
    SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column_info));
    EXPECT_EQ(std::wstring(caption), from_utf8(ui::batch_columns()[i].caption));
  }
}

// The start button's place and its font are taken before the change. The suggested rectangle is
// twice the outer size, as the system would propose when moving from 96 to 192 DPI.
TEST_F(BatchWindowTest, ANewDpiScalesTheControlsAndTheFont) {
  const RECT before = client_rect_of(by_name("batchStart"));
  LOGFONTW normal{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(by_name("batchStart"), WM_GETFONT, 0, 0)), sizeof normal,
             &normal);
  RECT outer;
  GetWindowRect(window_->window(), &outer);
  RECT suggested{0, 0, 2 * (outer.right - outer.left), 2 * (outer.bottom - outer.top)};
  SendMessageW(window_->window(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  const RECT after = client_rect_of(by_name("batchStart"));
  // Exact doubling of the left edge, the width and the height means the controls are laid out
  // again from their 96-DPI places. The font height doubles too, sign included, since lfHeight may
  // be negative.
  EXPECT_EQ(after.left, 2 * before.left);
  EXPECT_EQ(after.right - after.left, 2 * (before.right - before.left));
  EXPECT_EQ(after.bottom - after.top, 2 * (before.bottom - before.top));
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(by_name("batchStart"), WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_EQ(font.lfHeight, 2 * normal.lfHeight);
}

TEST_F(BatchWindowTest, AHundredThousandTitlesAreShownWithoutTheListHoldingThem) {
  // The list's item count has to come from the session's rows, because the list stores none of its
  // own.
  ASSERT_TRUE(window_->session().import_file(titles_file(100000)));
  HWND list = by_name("batchTable");
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100000);
  EXPECT_EQ(list_cell(list, 0, 0),
            L"\x5317\x4eac\x5927\x5b66"
            L"1");
  EXPECT_EQ(list_cell(list, 99999, 0),
            L"\x5317\x4eac\x5927\x5b66"
            L"100000");
  // The last row's status column shows the session's initial status text, which proves sub-item
  // text is supplied even for the farthest row.
  EXPECT_EQ(list_cell(list, 99999, static_cast<int>(ui::BatchColumn::kStatus)), from_utf8("等待"));
  // What the session says, the window shows; the buttons follow it.
  EXPECT_EQ(text_of(by_name("batchNote")), from_utf8(window_->session().note()));
  EXPECT_EQ(text_of(by_name("batchProgressText")), from_utf8(window_->session().progress().text));
  const ui::ButtonStates states = window_->session().buttons();
  // Each button's enabled state must equal the session's ButtonStates. Start is expected on once
  // titles are loaded, and the pause button takes its caption from the same states.
  EXPECT_EQ(enabled("batchStart"), states.start);
  EXPECT_TRUE(states.start);
  EXPECT_EQ(enabled("batchPause"), states.pause);
  EXPECT_EQ(enabled("batchStop"), states.stop);
  EXPECT_EQ(enabled("batchExportXlsx"), states.export_workbook);
  EXPECT_EQ(text_of(by_name("batchPause")), from_utf8(states.pause_caption));
}

TEST_F(BatchWindowTest, AFileDroppedOnTheWindowIsImported) {
  // The path is made native and its separators turned into backslashes, as the shell would hand it
  // over.
  const std::wstring path =
      std::filesystem::path(platform::system_path(titles_file(3))).make_preferred().wstring();
  // What the shell hands over when a file is dropped: a DROPFILES block with the wide names after it.
  const std::size_t size = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset of the first name from the start of the block, and fWide says the names
  // are UTF-16.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(), path.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  SendMessageW(window_->window(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  // Messages are pumped until three rows appear, so the test passes whether the import finishes
  // inside the drop handler or later through the message queue.
  ASSERT_TRUE(pump_until([&] { return window_->session().rows().size() == 3; }));
  EXPECT_EQ(SendMessageW(by_name("batchTable"), LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(list_cell(by_name("batchTable"), 2, 0),
            L"\x5317\x4eac\x5927\x5b66"
            L"3");
}

TEST_F(BatchWindowTest, TheSettingsBoxesAreReadAndShownAsTheSessionHasThem) {
  ui::BatchChoices shown;
  shown.method = BatchMethod::kHighlight;
  shown.proxies = "127.0.0.1:8080, 10.0.0.1:3128";
  shown.delay_seconds = 2.5;
  shown.jobs = 4;
  // What show_choices puts in the boxes must read back as equal through choices(), which rebuilds
  // the choices from the controls. The delay box shows 2.5 as "2.5".
  window_->show_choices(shown);
  EXPECT_EQ(window_->choices(), shown);
  EXPECT_EQ(text_of(by_name("batchDelay")), L"2.5");

  // The delay's arrows step by half a second, within 0 and 600.
  NMUPDOWN step{};
  // The notification is built as the up-down control would send it: WM_NOTIFY with the control's
  // id in wParam. One step up from 2.5 gives 3.0. Ten steps down from 3.0 would give -2.0, and
  // this is held at 0.0.
  step.hdr.hwndFrom = window_->control(C::delay_arrows);
  step.hdr.idFrom = batch_control_id(C::delay_arrows);
  step.hdr.code = UDN_DELTAPOS;
  step.iDelta = 1;
  SendMessageW(window_->window(), WM_NOTIFY, step.hdr.idFrom, reinterpret_cast<LPARAM>(&step));
  EXPECT_EQ(window_->choices().delay_seconds, 3.0);
  step.iDelta = -10;
  SendMessageW(window_->window(), WM_NOTIFY, step.hdr.idFrom, reinterpret_cast<LPARAM>(&step));
  EXPECT_EQ(window_->choices().delay_seconds, 0.0);

  // What is typed is taken as far as it is a number, and kept within bounds.
  const struct {
    const wchar_t* typed;
    double taken;
  } delays[] = {{L"0.75", 0.8}, {L"9999", 600.0}, {L"-3", 0.0}, {L"abc", ui::BatchChoices{}.delay_seconds}};
  for (const auto& delay : delays) {
    SetWindowTextW(by_name("batchDelay"), delay.typed);
    EXPECT_EQ(window_->choices().delay_seconds, delay.taken) << to_utf8(delay.typed);
  }
  // A job count above the maximum is lowered to kMaxJobs.
  SetWindowTextW(by_name("batchJobs"), L"99");
  EXPECT_EQ(window_->choices().jobs, kMaxJobs);
}

TEST_F(BatchWindowTest, SelectedRowsAreCopiedAsTabSeparatedText) {
  ASSERT_TRUE(window_->session().import_text("北京大学\n=1+1\n清华大学\n"));
  HWND list = by_name("batchTable");
  // Rows are selected out of order, 2 and then 1, yet the clipboard must equal copy_rows({1, 2}).
  // Rows are copied in table order, whatever order they were selected in.
  ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  SendMessageW(by_name("batchCopy"), BM_CLICK, 0, 0);
  const std::optional<std::string> expected = window_->session().copy_rows({1, 2});
  ASSERT_TRUE(expected);
  EXPECT_EQ(clipboard_unicode(), from_utf8(*expected));
  // The cell starting with "=" is written with a leading apostrophe, so a spreadsheet pasting it
  // keeps it as text.
  EXPECT_NE(clipboard_unicode().find(L"'=1+1"), std::wstring::npos) << "a formula is made safe";

  // Alt with the button's letter (复制选中行(&Y)) presses it, wherever the focus is in the window.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  // Bit 29 of lParam is the context code that marks Alt as held. The message is aimed at the list
  // rather than the button, so pre_translate has to find the mnemonic from anywhere in the window
  // and report it handled.
  MSG alt_y{list, WM_SYSCHAR, L'y', static_cast<LPARAM>(1u << 29), 0, {}};
  EXPECT_TRUE(window_->pre_translate(alt_y));
  EXPECT_EQ(clipboard_unicode(), from_utf8(*window_->session().copy_rows({0})));
}

TEST_F(BatchWindowTest, WorkFromAnotherThreadRunsOnTheWindowsThreadAndIsDroppedOnceItHasGone) {
  // The fixture made the window on this thread, so this is the thread every posted task must run
  // on.
  const DWORD window_thread = GetCurrentThreadId();
  std::atomic<int> ran{0};
  DWORD ran_on = 0;
  // One hundred tasks are posted from a second thread. The counter is atomic because the test
  // reads it while pumping. ran_on is written only by the tasks themselves.
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) {
      window_->post([&] {
        ran_on = GetCurrentThreadId();
        ++ran;
      });
    }
  });
  other.join();
  // The pump runs the posted tasks. Joining the other thread first means all 100 are queued before
  // waiting begins.
  ASSERT_TRUE(pump_until([&] { return ran == 100; }));
  EXPECT_EQ(ran_on, window_thread);
  bool later = false;
  // A delayed task must never run inside post_after itself. It runs only after about 50 ms, once
  // messages are pumped.
  window_->post_after(50, [&] { later = true; });
  EXPECT_FALSE(later) << "never now";
  ASSERT_TRUE(pump_until([&] { return later; }));

  // Once the window is destroyed, window() reports null. Work posted after that is dropped, and a
  // full second of pumping leaves the count at 100.
  DestroyWindow(window_->window());
  EXPECT_EQ(window_->window(), nullptr);
  window_->post([&] { ++ran; });
  pump_until([] { return false; }, 1s);
  EXPECT_EQ(ran, 100);
}

}  // namespace
}  // namespace lexomir::win32
