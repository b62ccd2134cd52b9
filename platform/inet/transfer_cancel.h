#pragma once
// Ending, from another thread, every transfer that a thread starts: a batch that is asked to stop (a signal,
// the window's stop button) must not wait up to a minute for a page in flight. A thread enters a cancel's
// scope; each internet layer made on that thread while the scope lasts is cancelled with it, and one made
// after the cancel fails at once. The layer's own cancel() does the work, so this holds for every
// implementation of it.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/inet/internet.h"

namespace lexomir::platform {

class TransferCancel {
 public:
  // Safe from any thread, any number of times (not from a signal handler: it takes a lock).
  void cancel();
  bool cancelled() const { return cancelled_.load(); }
  // Ties internet to this cancel: cancelled now when the cancel came already.
  void attach(const std::shared_ptr<Internet>& internet);

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::vector<std::weak_ptr<Internet>> live_;
};

// While it lives, the internet layers made on this thread belong to cancel.
class TransferCancelScope {
 public:
  explicit TransferCancelScope(TransferCancel& cancel);
  ~TransferCancelScope();
  TransferCancelScope(const TransferCancelScope&) = delete;
  TransferCancelScope& operator=(const TransferCancelScope&) = delete;

 private:
  TransferCancel* outer_;
};

// The cancel whose scope this thread is in, or none.
TransferCancel* current_transfer_cancel();

}  // namespace lexomir::platform
