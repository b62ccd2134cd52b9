// The window program's entry on Windows.
#include <ole2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>

#include "app_win32/batch_window.h"
#include "app_win32/carried_files.h"
#include "app_win32/main_window.h"
#include "app_win32/wide_text.h"
#include "lexomir/version.h"
#include "platform/files/files.h"
#include "platform/inet/cookie_file.h"
#include "segmentation/search_service.h"
#include "text/process_events.h"
#include "window/captions.h"
#include "window/method_runner.h"
#include "window/startup.h"

namespace {

// Each run leaves its cookies in the cookie file, as on Linux.
void save_cookies() { lexomir::platform::save_cookie_file(lexomir::platform::default_cookie_file()); }

// A method thread's waits hand control to this: whatever was sent to the thread is answered, so that
// nothing that waits on it stalls.
void pump_this_threads_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// lexomir --batch [FILE]: the batch window opens beside the main window, with FILE's titles when given.
struct BatchArguments {
  bool open = false;
  std::wstring file;
};

BatchArguments batch_arguments(int argc, wchar_t* argv[]) {
  BatchArguments batch;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--batch") != 0) continue;
    batch.open = true;
    if (i + 1 < argc && argv[i + 1][0] != L'-') batch.file = argv[i + 1];
  }
  return batch;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--version") == 0) {
      std::printf("lexomir %s\n%s", lexomir::kVersion, lexomir::kVersionNotice);
      return 0;
    }
  }
  const BatchArguments batch_wanted = batch_arguments(argc, argv);
  OleInitialize(nullptr);
  const lexomir::ui::StartupFolders folders = lexomir::ui::folders_from_system();
  SetCurrentDirectoryW(lexomir::win32::from_utf8(folders.program_dir).c_str());
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  lexomir::set_process_events_hook(&pump_this_threads_messages);

  const lexomir::SearchService service;
  std::optional<lexomir::win32::MainWindow> window;
  // One batch window at a time; the link brings it forward when it is open already. Made after the main
  // window, it goes before it.
  std::unique_ptr<lexomir::win32::BatchWindow> batch;
  auto open_batch = [&]() -> lexomir::win32::BatchWindow& {
    if (!batch || !batch->window()) {
      batch.reset();
      lexomir::win32::BatchWindowConfig config;
      config.host = service.host;
      config.data_folder = folders.engine_dir;
      // The batch is kept there as it runs.
      lexomir::platform::make_private_folder(folders.engine_dir);
      config.after_run = save_cookies;
      config.opener = window->window();
      batch = std::make_unique<lexomir::win32::BatchWindow>(std::move(config));
    }
    batch->show();
    return *batch;
  };
  lexomir::ui::ProgramSteps steps;
  steps.create_window = [&] {
    window.emplace(lexomir::ui::real_methods(service, save_cookies));
    return window->window() != nullptr;
  };
  steps.show_fatal = [](const std::string& message) {
    MessageBoxW(nullptr, lexomir::win32::from_utf8(message).c_str(),
                lexomir::win32::from_utf8(lexomir::ui::kWindowCaption).c_str(), MB_ICONERROR);
  };
  steps.run = [&] {
    window->set_batch_opener([&] { open_batch(); });
    // Closing the program mid-batch asks as closing the batch window does; the batch is kept either way.
    window->set_close_guard([&] { return !batch || batch->close(); });
    ShowWindow(window->window(), SW_SHOWNORMAL);
    UpdateWindow(window->window());
    if (batch_wanted.open) {
      lexomir::win32::BatchWindow& opened = open_batch();
      if (!batch_wanted.file.empty()) opened.open_file(batch_wanted.file);
    }
    lexomir::win32::run_message_loop(*window,
                                     [&](MSG& message) { return batch && batch->pre_translate(message); });
    batch.reset();
  };
  const int code = lexomir::ui::run_startup(folders, lexomir::win32::carried_files(), steps);
  if (lexomir::ui::runs_under_way() > 0) {
    // A run still going would race the teardown of what it uses; end as the closed window asks.
    cookies.save();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
