// A batch's stop reaches the transfers its threads started: a timed request waiting on a server that never
// answers ends as soon as another thread cancels, not after its minute; one started after the cancel is
// never sent. A request outside the cancel's scope is not touched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/inet/transfer_cancel.h"
#include "tests/support/loopback_server.h"
#include "text/primitives.h"
#include "web/proxy_text.h"
#include "web/timed_request.h"

namespace lexomir {
namespace {

using testing::LoopbackServer;
using testing::ScriptedResponse;

TEST(TransferCancel, EndsATransferInFlightFromAnotherThread) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  server.set_default(ScriptedResponse::hang());
  platform::TransferCancel cancel;
  std::thread canceller([&] {
    if (server.wait_for_requests(1)) cancel.cancel();
  });
  platform::TransferOutcome outcome;
  const auto start = std::chrono::steady_clock::now();
  {
    const platform::TransferCancelScope scope(cancel);
    Text url = server.url("/q");
    TimedRequestOptions options;
    options.outcome = &outcome;
    timed_request(url, options);
  }
  canceller.join();
  // The request's own time-out is 60 s; anything near it means the cancel did not reach the transfer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(outcome.failure, platform::TransferFailure::kCancelled);

  // After the cancel, a request of its scope is not sent at all; one outside it is.
  {
    const platform::TransferCancelScope scope(cancel);
    Text url = server.url("/after");
    TimedRequestOptions options;
    options.outcome = &outcome;
    timed_request(url, options);
    EXPECT_NE(outcome.failure, platform::TransferFailure::kNone);
  }
  EXPECT_EQ(server.request_count(), 1u);
  server.set_default(ScriptedResponse::ok("fine"));
  Text url = server.url("/outside");
  EXPECT_EQ(bytes_to_text(timed_request(url)), "fine");
}

// A proxy as it may be shown: the password never, the rest as given.
TEST(ShownProxy, HidesThePasswordOnly) {
  const struct {
    const char* name;
    const char* proxy;
    const char* shown;
  } rows[] = {
      {"plain", "10.0.0.2:8080", "10.0.0.2:8080"},
      {"user and password", "alice:SECRET@10.0.0.2:8080", "alice:***@10.0.0.2:8080"},
      {"with scheme", "http://alice:SECRET@proxy:80", "http://alice:***@proxy:80"},
      {"password with @ and :", "alice:p@ss:w@rd@proxy:80", "alice:***@proxy:80"},
      {"user alone", "alice@proxy:80", "alice@proxy:80"},
      {"v6", "bob:x@[::1]:3128", "bob:***@[::1]:3128"},
      {"empty", "", ""},
      // What is no proxy shows no further than its first colon: the rest may be a password.
      {"password without its host", "alice:SECRET", "alice:***"},
      {"password with a bad port", "alice:SECRET@proxy:65536", "alice:***"},
      {"digits for a password", "alice:123456", "alice:***"},
      {"no colon at all", "10.0.0.2", "10.0.0.2"},
      {"full-width colon", "10.0.0.2\xA3\xBA"
                           "8080",
       "10.0.0.2\xA3\xBA"
       "8080"},
  };
  for (const auto& row : rows) EXPECT_EQ(shown_proxy(row.proxy), row.shown) << row.name;
}

}  // namespace
}  // namespace lexomir
