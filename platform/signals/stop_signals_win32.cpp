#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/signals/stop_signals.h"

namespace lexomir::platform {

namespace {

// The console runs its control handler on a thread of its own, where locks may be taken: the call is made
// there, and no watcher thread is needed.
std::atomic<int> first_signal{0};
std::function<void(int)>* on_stop_call = nullptr;

int signal_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return SIGINT;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return SIGTERM;
    default:
      return 0;
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  const int number = signal_of(event);
  if (number == 0) return FALSE;
  int expected = 0;
  if (!first_signal.compare_exchange_strong(expected, number)) {
    // The second: no more waiting for a tidy end.
    TerminateProcess(GetCurrentProcess(), 128 + number);
    return TRUE;
  }
  if (on_stop_call != nullptr && *on_stop_call) (*on_stop_call)(number);
  return TRUE;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> on_stop) : on_stop_(std::move(on_stop)) {
  on_stop_call = &on_stop_;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

StopSignals::~StopSignals() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  on_stop_call = nullptr;
}

int StopSignals::received() const { return first_signal.load(); }

const char* StopSignals::name(int number) {
  switch (number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

}  // namespace lexomir::platform
