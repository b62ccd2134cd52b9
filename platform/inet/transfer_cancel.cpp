#include "platform/inet/transfer_cancel.h"

#include <algorithm>

namespace lexomir::platform {

namespace {
thread_local TransferCancel* current = nullptr;
}  // namespace

void TransferCancel::cancel() {
  std::vector<std::shared_ptr<Internet>> running;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (const std::weak_ptr<Internet>& weak : live_) {
      if (auto internet = weak.lock()) running.push_back(std::move(internet));
    }
    live_.clear();
  }
  // Outside the lock: a layer's cancel may wait for its transfer's own lock.
  for (const auto& internet : running) internet->cancel();
}

void TransferCancel::attach(const std::shared_ptr<Internet>& internet) {
  {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
      // Layers end with their transfers; forgetting the ended ones keeps a long batch's list short.
      std::erase_if(live_, [](const std::weak_ptr<Internet>& weak) { return weak.expired(); });
      live_.push_back(internet);
      return;
    }
  }
  internet->cancel();
}

TransferCancelScope::TransferCancelScope(TransferCancel& cancel) : outer_(current) { current = &cancel; }

TransferCancelScope::~TransferCancelScope() { current = outer_; }

TransferCancel* current_transfer_cancel() { return current; }

}  // namespace lexomir::platform
