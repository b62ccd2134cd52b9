#include "batch/batch_stop.h"

namespace lexomir {

void BatchStop::request(const std::string& why) {
  {
    std::lock_guard lock(mutex_);
    if (why_.empty()) why_ = why.empty() ? "stopped" : why;
  }
  transfers_.cancel();
  std::lock_guard lock(mutex_);
  stopped_.notify_all();
}

std::string BatchStop::why() const {
  std::lock_guard lock(mutex_);
  return why_;
}

bool BatchStop::pause(std::chrono::duration<double> time) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, time, [this] { return requested(); });
}

}  // namespace lexomir
