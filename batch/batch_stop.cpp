#include "batch/batch_stop.h"

namespace lexomir {

void BatchStop::request(const std::string& why) {
  {
    std::lock_guard lock(mutex_);
    if (requested_) return;
    requested_ = true;
    if (why_.empty()) why_ = why.empty() ? "stopped" : why;
    // Said before the pages are cancelled: once they are, the batch may end and clear the listener at any
    // moment, and the stop would go unsaid.
    if (listener_) listener_(why_);
  }
  transfers_.cancel();
  std::lock_guard lock(mutex_);
  stopped_.notify_all();
}

void BatchStop::wind_down(const std::string& why) {
  std::lock_guard lock(mutex_);
  if (why_.empty()) why_ = why.empty() ? "stopped" : why;
  winding_down_ = true;
  stopped_.notify_all();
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
  return !stopped_.wait_for(lock, time, [this] { return requested() || winding_down(); });
}

}  // namespace lexomir
