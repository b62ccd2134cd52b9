#include "window/method_runner.h"

#include <atomic>

#include "platform/threads/detached_thread.h"
#include "segmentation/methods.h"

namespace lexomir::ui {
namespace {

std::atomic<int> g_runs{0};

// Counts a run from its start until everything it holds has been released, the window binding included,
// so that the program's end never tears down what a finishing thread is still destroying.
class RunUnderWay {
 public:
  RunUnderWay() { ++g_runs; }
  RunUnderWay(const RunUnderWay&) = delete;
  RunUnderWay& operator=(const RunUnderWay&) = delete;
  ~RunUnderWay() { --g_runs; }
};

}  // namespace

MethodSet real_methods(const SearchService& service, std::function<void()> after_run) {
  return {
      [service, after_run](WindowOperations& window) {
        window.show_run_outcome(run_keyword_method(window, service));
        if (after_run) after_run();
      },
      [service, after_run](WindowOperations& window) {
        window.show_run_outcome(run_highlight_method(window, service));
        if (after_run) after_run();
      },
  };
}

bool start_method_thread(const Method& method, std::shared_ptr<WindowOperations> window) {
  if (!method || !window) return false;
  auto under_way = std::make_shared<RunUnderWay>();
  // The window binding and the method are released in the body, so that the count, which goes with the
  // thread's copy of this closure, drops only after them.
  return platform::start_detached_thread(
      [under_way = std::move(under_way), method = Method(method), window = std::move(window)]() mutable {
        method(*window);
        window.reset();
        method = nullptr;
      });
}

int runs_under_way() { return g_runs.load(); }

std::shared_ptr<void> run_under_way_token() { return std::make_shared<RunUnderWay>(); }

}  // namespace lexomir::ui
