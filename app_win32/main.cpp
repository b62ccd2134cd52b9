// The window program's entry on Windows.
#include <ole2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "app/method_runner.h"
#include "app_win32/main_window.h"
#include "app_win32/startup.h"
#include "lexomir/version.h"
#include "platform/inet/cookie_file.h"
#include "segmentation/search_service.h"
#include "text/process_events.h"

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
  const lexomir::win32::StartupFolders folders = lexomir::win32::folders_from_system();
  SetCurrentDirectoryW(folders.program_dir.c_str());
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  lexomir::set_process_events_hook(&pump_this_threads_messages);

  const lexomir::SearchService service;
  lexomir::win32::MainWindow window(lexomir::ui::real_methods(service));
  if (!window.window()) {
    MessageBoxW(nullptr, L"The main window could not be created.", L"Lexomir", MB_ICONERROR);
    return -1;
  }
  lexomir::win32::SkinEngine engine(folders);
  lexomir::win32::install_engine(folders);
  lexomir::win32::install_skin(lexomir::win32::kStartupSkin, folders, engine);
  ShowWindow(window.window(), SW_SHOWNORMAL);
  UpdateWindow(window.window());
  const int code = lexomir::win32::run_message_loop(window);
  if (lexomir::ui::runs_under_way() > 0) {
    // A run still going would race the teardown of what it uses; end as the closed window asks.
    cookies.save();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
