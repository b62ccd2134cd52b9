#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/signals/stop_signals.h"

namespace lexomir::platform {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kWatcherEnds = 0;

std::atomic<int> first_signal{0};
int pipe_ends[2] = {-1, -1};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

void on_signal(int number) {
  int expected = 0;
  if (!first_signal.compare_exchange_strong(expected, number)) {
    // The second: no more waiting for a tidy end.
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  const int saved = errno;
  const char byte = static_cast<char>(number);
  // Nothing to do when it fails: the pipe is never full with one byte in it.
  [[maybe_unused]] const ssize_t written = write(pipe_ends[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> on_stop) : on_stop_(std::move(on_stop)) {
  first_signal = 0;
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  watcher_ = std::thread([this] {
    char byte = kWatcherEnds;
    ssize_t got;
    do {
      got = read(pipe_ends[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1 && byte != kWatcherEnds && on_stop_) on_stop_(static_cast<unsigned char>(byte));
  });
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART a read of standard input that waits for a line gives way to the signal.
  action.sa_flags = 0;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &action, &previous[i]);
  }
}

StopSignals::~StopSignals() {
  if (!watcher_.joinable()) return;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &previous[i], nullptr);
  }
  if (first_signal == 0) {
    const char byte = kWatcherEnds;
    [[maybe_unused]] const ssize_t written = write(pipe_ends[1], &byte, 1);
  }
  watcher_.join();
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  pipe_ends[0] = pipe_ends[1] = -1;
}

int StopSignals::received() const { return first_signal.load(); }

const char* StopSignals::name(int number) {
  switch (number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace lexomir::platform
