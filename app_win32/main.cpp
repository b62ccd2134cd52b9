// The window program's entry on Windows.
#include <ole2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "app_win32/carried_files.h"
#include "app_win32/main_window.h"
#include "app_win32/wide_text.h"
#include "lexomir/version.h"
#include "platform/inet/cookie_file.h"
#include "segmentation/search_service.h"
#include "text/process_events.h"
#include "window/captions.h"
#include "window/method_runner.h"
#include "window/startup.h"

namespace {

// A method thread's waits hand control to this: whatever was sent to the thread is answered, so that
// nothing that waits on it stalls.
void pump_this_threads_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--version") == 0) {
      std::printf("lexomir %s\n%s", lexomir::kVersion, lexomir::kVersionNotice);
      return 0;
    }
  }
  OleInitialize(nullptr);
  const lexomir::ui::StartupFolders folders = lexomir::ui::folders_from_system();
  SetCurrentDirectoryW(lexomir::win32::from_utf8(folders.program_dir).c_str());
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  lexomir::set_process_events_hook(&pump_this_threads_messages);

  const lexomir::SearchService service;
  std::optional<lexomir::win32::MainWindow> window;
  lexomir::ui::ProgramSteps steps;
  steps.create_window = [&] {
    // Each run leaves its cookies in the cookie file, as on Linux.
    window.emplace(lexomir::ui::real_methods(
        service, [] { lexomir::platform::save_cookie_file(lexomir::platform::default_cookie_file()); }));
    return window->window() != nullptr;
  };
  steps.show_fatal = [](const std::string& message) {
    MessageBoxW(nullptr, lexomir::win32::from_utf8(message).c_str(),
                lexomir::win32::from_utf8(lexomir::ui::kWindowCaption).c_str(), MB_ICONERROR);
  };
  steps.run = [&] {
    ShowWindow(window->window(), SW_SHOWNORMAL);
    UpdateWindow(window->window());
    lexomir::win32::run_message_loop(*window);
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
