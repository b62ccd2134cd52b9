#include "batch/batch_stop.h"

namespace lexomir {

void BatchStop::request(const std::string& why) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = why_.empty();
    if (first) why_ = why.empty() ? "stopped" : why;
  }
  transfers_.cancel();
  std::lock_guard lock(mutex_);
  stopped_.notify_all();
  if (first && listener_) listener_(why_);
}

void BatchStop::set_listener(std::function<void(const std::string&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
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
