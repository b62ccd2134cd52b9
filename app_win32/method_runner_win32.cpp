// The one-click dispatch's threads on Windows: a thread of the system's own with the default stack size,
// whose handle is closed at once, so nobody waits for it.
#include <windows.h>

#include <atomic>
#include <memory>

#include "app/method_runner.h"
#include "platform/inet/cookie_file.h"
#include "segmentation/methods.h"

namespace lexomir::ui {
namespace {

std::atomic<int> g_runs{0};

struct Run {
  Method method;
  std::shared_ptr<WindowOperations> window;
};

DWORD WINAPI run_method(void* parameter) {
  {
    const std::unique_ptr<Run> run(static_cast<Run*>(parameter));
    run->method(*run->window);
  }
  // Only after the binding and the method have been released.
  --g_runs;
  return 0;
}

}  // namespace

MethodSet real_methods(const SearchService& service) {
  // Each run leaves the cookies it met in the cookie file, so a program that ends abruptly loses none.
  return {
      [service](WindowOperations& window) {
        window.show_run_outcome(run_keyword_method(window, service));
        platform::save_cookie_file(platform::default_cookie_file());
      },
      [service](WindowOperations& window) {
        window.show_run_outcome(run_highlight_method(window, service));
        platform::save_cookie_file(platform::default_cookie_file());
      },
  };
}

bool start_method_thread(const Method& method, std::shared_ptr<WindowOperations> window) {
  if (!method || !window) return false;
  auto run = std::make_unique<Run>(Run{method, std::move(window)});
  ++g_runs;
  HANDLE thread = CreateThread(nullptr, 0, &run_method, run.get(), 0, nullptr);
  if (!thread) {
    --g_runs;
    return false;
  }
  run.release();
  CloseHandle(thread);
  return true;
}

int runs_under_way() { return g_runs.load(); }

}  // namespace lexomir::ui
