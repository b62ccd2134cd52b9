#pragma once
// The signals that ask a terminal program to stop (SIGINT, SIGTERM, SIGHUP), turned into a call on a thread
// of their own. The handler only notes the signal and writes a byte to a pipe, the one kind of thing that is
// safe there; the call then does the real work (cancelling transfers takes locks). A second signal ends the
// process at once by that signal: the user asked twice.
#include <functional>
#include <thread>

namespace lexomir::platform {

class StopSignals {
 public:
  // on_stop runs once, on the watcher thread, with the number of the first signal. One object per process.
  explicit StopSignals(std::function<void(int)> on_stop);
  // Puts the previous handlers back and ends the watcher.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal that came, or 0.
  int received() const;
  // "SIGINT", "SIGTERM", "SIGHUP".
  static const char* name(int number);

 private:
  std::function<void(int)> on_stop_;
  std::thread watcher_;
};

}  // namespace lexomir::platform
