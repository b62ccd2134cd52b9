/*
 * Shares one turn counter under a mutex to hand out proxies in rotation. Proxies marked aside are
 * skipped, and `report` counts each proxy's consecutive failures until one sets it aside.
 */
#include "batch/proxy_pool.h"

#include <algorithm>

namespace lexomir {

Text ProxyPool::next() {
  std::lock_guard lock(mutex_);
  for (std::size_t tried = 0; tried < proxies_.size(); ++tried) {
    // Both `next` and `next_untried` advance `turn_`, so each call starts after the previous
    // hand-out. With 3 proxies and `turn_` at 4, index 1 is tried first.
    const std::size_t i = turn_++ % proxies_.size();
    if (!aside_[i]) return last_ = proxies_[i];
  }
  // When every proxy is aside, this returns the last one handed out. If none was ever handed out,
  // it returns the first, and an empty list gives empty `Text`.
  return last_.empty() && !proxies_.empty() ? proxies_.front() : last_;
}

std::optional<Text> ProxyPool::next_untried(const std::vector<Text>& tried) {
  std::lock_guard lock(mutex_);
  for (std::size_t looked = 0; looked < proxies_.size(); ++looked) {
    const std::size_t i = turn_++ % proxies_.size();
    if (!aside_[i] && std::find(tried.begin(), tried.end(), proxies_[i]) == tried.end())
      return last_ = proxies_[i];
  }
  return std::nullopt;
}

bool ProxyPool::report(const Text& proxy, bool failed) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < proxies_.size(); ++i) {
    if (proxies_[i] != proxy || aside_[i]) continue;
    // A success resets the run, so fail, fail, ok, fail leaves 1.
    failures_[i] = failed ? failures_[i] + 1 : 0;
    if (failures_[i] >= kFailuresInARow) {
      aside_[i] = true;
      return true;
    }
    return false;
  }
  return false;
}

bool ProxyPool::all_aside() const {
  std::lock_guard lock(mutex_);
  return !proxies_.empty() && std::all_of(aside_.begin(), aside_.end(), [](bool aside) { return aside; });
}

}  // namespace lexomir
