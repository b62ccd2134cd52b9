#pragma once
// The proxies of a batch, taken in turn by question pages. One bad proxy must not spoil a batch: a page it
// fails is asked again through another, and a proxy that fails three pages in a row is set aside for the
// rest of it. Shared by every worker of the batch.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "text/text.h"

namespace lexomir {

class ProxyPool {
 public:
  static constexpr int kFailuresInARow = 3;

  // proxies in GBK, as the proxy box would hold them; none means a direct connection.
  explicit ProxyPool(std::vector<Text> proxies)
      : proxies_(std::move(proxies)), failures_(proxies_.size(), 0), aside_(proxies_.size(), false) {}

  bool direct() const { return proxies_.empty(); }
  // The next proxy in turn that is not set aside; when all are, the last one handed out, which fails.
  Text next();
  // The next proxy in turn that is neither set aside nor among tried; nothing when none is left.
  std::optional<Text> next_untried(const std::vector<Text>& tried);
  // After a page fetched through proxy. failed: the proxy failed it (refused, timed out, 5xx of its own).
  // Returns true when this failure set the proxy aside.
  bool report(const Text& proxy, bool failed);
  bool all_aside() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Text> proxies_;
  std::vector<int> failures_;
  std::vector<bool> aside_;
  std::size_t turn_ = 0;
  Text last_;
};

}  // namespace lexomir
