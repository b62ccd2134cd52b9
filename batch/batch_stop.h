#pragma once
// A batch's stop, asked for from any thread (lexomir-cli's signal watcher, the window's stop button): no
// question is taken after it, the pages in flight are cancelled, the pauses between questions end, and the
// answers not yet written are dropped, so that the output holds only whole, true answers. A batch can also be
// wound down (the window's pause and stop): no question is taken after it and the pauses end, but the
// questions already asked finish and their answers are written, as the window promises.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "platform/inet/transfer_cancel.h"

namespace lexomir {

class BatchStop {
 public:
  // why: what stopped the batch, for its last message ("interrupted (SIGINT)"). Only the first counts.
  void request(const std::string& why);
  bool requested() const { return transfers_.cancelled(); }
  // No question is taken after it; those under way finish. A request afterwards still cancels them.
  void wind_down(const std::string& why);
  bool winding_down() const { return winding_down_.load(); }
  std::string why() const;
  // Waits that long, or less when the stop (or a wind-down) comes first; false when it came.
  bool pause(std::chrono::duration<double> time);
  // The workers' transfers enter this within their scope.
  platform::TransferCancel& transfers() { return transfers_; }
  // Called with why, on the thread that asks for the stop, when it is asked for while set: the batch says
  // at once that it heard, though it may wait on its input. An empty function clears it; after that it is
  // never called.
  void set_listener(std::function<void(const std::string&)> listener);

 private:
  platform::TransferCancel transfers_;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::string why_;
  bool requested_ = false;
  std::atomic<bool> winding_down_{false};
  std::function<void(const std::string&)> listener_;
};

}  // namespace lexomir
