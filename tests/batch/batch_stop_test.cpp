// A stop is said once, always, whenever it comes: also when the batch ends the moment its pages are
// cancelled, as a batch in the middle of a page fetch does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/batch_stop.h"

namespace lexomir {
namespace {

// An internet layer that does nothing but run a hook when it is cancelled.
class CancelHook final : public platform::Internet {
 public:
  explicit CancelHook(std::function<void()> on_cancel) : on_cancel_(std::move(on_cancel)) {}
  platform::InternetHandle open(const std::string&, std::uint32_t, const std::string&, const std::string&,
                                std::uint32_t) override {
    return platform::kNoHandle;
  }
  platform::InternetHandle connect(platform::InternetHandle, const std::string&, int, const std::string&,
                                   const std::string&, std::uint32_t, std::uint32_t,
                                   std::uintptr_t) override {
    return platform::kNoHandle;
  }
  platform::InternetHandle open_request(platform::InternetHandle, const std::string&, const std::string&,
                                        const std::string&, const std::string&, std::uint32_t,
                                        std::uintptr_t) override {
    return platform::kNoHandle;
  }
  bool send_request(platform::InternetHandle, std::string_view, std::string_view) override { return false; }
  bool read_file(platform::InternetHandle, char*, std::uint32_t, std::uint32_t& read) override {
    read = 0;
    return false;
  }
  bool query_info(platform::InternetHandle, std::uint32_t, char*, std::uint32_t&) override { return false; }
  bool close_handle(platform::InternetHandle) override { return false; }
  bool set_cookie(const std::string&, const std::string&, const std::string&) override { return false; }
  void cancel() override {
    if (on_cancel_) on_cancel_();
  }

 private:
  std::function<void()> on_cancel_;
};

TEST(BatchStop, SaidBeforeTheBatchCanEnd) {
  BatchStop stop;
  std::vector<std::string> said;
  stop.set_listener([&](const std::string& why) { said.push_back(why); });
  // The page in flight ends at the cancel, and the batch with it, which clears the listener at once.
  auto page = std::make_shared<CancelHook>([&] { stop.set_listener({}); });
  stop.transfers().attach(page);

  stop.request("interrupted by SIGINT");
  stop.request("interrupted by SIGTERM");

  EXPECT_EQ(said, std::vector<std::string>{"interrupted by SIGINT"});
  EXPECT_TRUE(stop.requested());
  EXPECT_EQ(stop.why(), "interrupted by SIGINT");
  EXPECT_FALSE(stop.pause(std::chrono::seconds(30)));
}

// A wound-down batch takes no more questions (its pauses end at once) but leaves the pages in flight alone;
// a stop asked for afterwards still cancels them, and is said.
TEST(BatchStop, AWindDownEndsThePausesAndLeavesThePagesInFlight) {
  BatchStop stop;
  std::vector<std::string> said;
  stop.set_listener([&](const std::string& why) { said.push_back(why); });
  stop.wind_down("paused");
  EXPECT_TRUE(stop.winding_down());
  EXPECT_FALSE(stop.requested());
  EXPECT_FALSE(stop.pause(std::chrono::seconds(30)));  // at once, not after 30 s
  EXPECT_EQ(stop.why(), "paused");
  EXPECT_TRUE(said.empty());

  stop.request("window closed");
  EXPECT_TRUE(stop.requested());
  EXPECT_TRUE(stop.transfers().cancelled());
  EXPECT_EQ(said, std::vector<std::string>{"paused"});
  stop.set_listener({});
}

}  // namespace
}  // namespace lexomir
