// The plain GET of the search page against a loopback server: its exact bytes, its limits and what it
// returns for every kind of answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/inet/cookie_store.h"
#include "segmentation/page_fetch.h"
#include "tests/support/free_port.h"
#include "tests/support/loopback_server.h"
#include "tests/support/tinyproxy_fixture.h"

namespace lexomir {
namespace {

using testing::LoopbackServer;
using testing::ScriptedResponse;
using namespace std::string_literals;

// The cookie store is cleared before each test, so a cookie saved by an earlier fetch is not sent
// with this one.
class PageFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok());
    platform::clear_cookies();
  }
  LoopbackServer server;
};

// The expected bytes: the fragment #top is dropped, the percent escapes go out as given, the
// request is HTTP/1.0, and the fixed headers come in this order with nothing else.
TEST_F(PageFetch, SendsAFreshHttp10GetWithoutItsFragment) {
  server.set_default(ScriptedResponse::ok("<em>a</em>"));
  const Bytes body = page_fetch(server.url("/search?lm=0&word=%C4%E3#top"));
  EXPECT_EQ(body.data(), "<em>a</em>");
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(
      server.last_request().raw,
      "GET /search?lm=0&word=%C4%E3 HTTP/1.0\r\nHost: " + server.host_port() +
          "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\nConnection: Keep-Alive\r\n"
          "Cache-Control: no-cache\r\nPragma: no-cache\r\nAccept: */*\r\n\r\n");
}

// The limit counts the path with its query. /? plus 2045 characters is 2047 and is sent, while /?
// plus 2046 is 2048 and is refused before any request, so the count stays 1.
TEST_F(PageFetch, PathWithQueryMustStayUnder2048Characters) {
  server.set_default(ScriptedResponse::ok("ok"));
  EXPECT_EQ(page_fetch(server.url("/?" + std::string(2045, 'a'))).data(), "ok");
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_TRUE(page_fetch(server.url("/?" + std::string(2046, 'a'))).empty());
  EXPECT_EQ(server.request_count(), 1u);
}

// Whatever the status, the body is returned: an error page's body, the target of a redirect, the
// first 4 bytes of a cut body, and a body with a NUL kept whole.
TEST_F(PageFetch, AnyAnswerIsTheResultAndPartOfOneToo) {
  server.route("/missing", [] {
    ScriptedResponse r = ScriptedResponse::ok("error page");
    r.status_line = "HTTP/1.1 404 Not Found";
    return r;
  }());
  server.route("/moved", ScriptedResponse::redirect("/target"));
  server.route("/target", ScriptedResponse::ok("moved here"));
  server.route("/cut", ScriptedResponse::cut_mid_body("0123456789", 4));
  server.route("/nul", ScriptedResponse::ok("a\0b"s));
  EXPECT_EQ(page_fetch(server.url("/missing")).data(), "error page");
  EXPECT_EQ(page_fetch(server.url("/moved")).data(), "moved here");
  EXPECT_EQ(page_fetch(server.url("/cut")).data(), "0123");
  EXPECT_EQ(page_fetch(server.url("/nul")).data(), "a\0b"s);
}

// An empty string, a bare fragment, text that is no URL, an ftp URL and a closed port all give an
// empty body, and none of them reaches the server.
TEST_F(PageFetch, FailuresGiveNothing) {
  const int closed = testing::free_loopback_port();
  for (const std::string& url : {""s, "#only"s, "no url at all"s, "ftp://127.0.0.1/x"s,
                                 "http://127.0.0.1:" + std::to_string(closed) + "/"}) {
    EXPECT_TRUE(page_fetch(url).empty()) << url;
  }
  EXPECT_EQ(server.request_count(), 0u);
}

// enqueue answers the first request once; the cookie it sets comes back in the second request's
// Cookie header.
TEST_F(PageFetch, CookiesOfOnePageGoWithTheNext) {
  ScriptedResponse first = ScriptedResponse::ok("first");
  first.headers.push_back("Set-Cookie: BAIDUID=abc; path=/");
  server.enqueue(first);
  server.set_default(ScriptedResponse::ok("second"));
  page_fetch(server.url("/a"));
  page_fetch(server.url("/b"));
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.requests()[1].header("Cookie"), "BAIDUID=abc");
}

TEST_F(PageFetch, FollowsTheSystemsProxySetting) {
  testing::Tinyproxy proxy;
  ASSERT_TRUE(proxy.ok()) << proxy.error();
  // The proxy comes from the http_proxy variable, set only around this one call. The request still
  // arrives with the path form and the same fixed headers, plus the Via header tinyproxy adds.
  server.set_default(ScriptedResponse::ok("through the proxy"));
  ::setenv("http_proxy", ("http://" + proxy.proxy()).c_str(), 1);
  const Bytes body = page_fetch(server.url("/search?word=%C4%E3"));
  ::unsetenv("http_proxy");
  EXPECT_EQ(body.data(), "through the proxy") << proxy.log();
  ASSERT_EQ(server.request_count(), 1u);
  const auto request = server.last_request();
  EXPECT_THAT(request.raw, ::testing::StartsWith("GET /search?word=%C4%E3 HTTP/1.0\r\n"));
  EXPECT_EQ(request.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_TRUE(request.header("Via").has_value());
}

// Beside the body: the status, where the redirects led, how much came, and why nothing came.
TEST_F(PageFetch, OutcomeSaysWhatHappened) {
  server.route("/old", ScriptedResponse::redirect("/new"));
  server.route("/new", ScriptedResponse::redirect(server.url("/newest"), "HTTP/1.1 301 Moved Permanently"));
  ScriptedResponse gone = ScriptedResponse::ok("nothing here");
  gone.status_line = "HTTP/1.1 410 Gone";
  server.route("/newest", gone);
  platform::TransferOutcome outcome;
  // The redirects list keeps each Location as sent, the relative one first and then the absolute
  // one; 12 bytes is the length of "nothing here".
  EXPECT_EQ(page_fetch(server.url("/old"), {}, &outcome).data(), "nothing here");
  EXPECT_EQ(outcome.failure, platform::TransferFailure::kNone);
  EXPECT_EQ(outcome.status, 410);
  EXPECT_THAT(outcome.redirects, ::testing::ElementsAre("/new", server.url("/newest")));
  EXPECT_EQ(outcome.bytes_received, 12u);

  // The 2048-character path fails as not sent, and the count stays at the three requests of the
  // redirect chain.
  EXPECT_TRUE(page_fetch(server.url("/?" + std::string(2046, 'a')), {}, &outcome).empty());
  EXPECT_EQ(outcome.failure, platform::TransferFailure::kNotSent);
  EXPECT_EQ(server.request_count(), 3u);

  // A cap keeps the bytes that fit and says the page was too large.
  server.route("/big", ScriptedResponse::ok(std::string(5000, 'b')));
  PageFetchLimits small;
  small.max_bytes = 1000;
  // A 5000-byte body under a 1000-byte cap returns its first 1000 bytes and fails as too large.
  EXPECT_EQ(page_fetch(server.url("/big"), small, &outcome).size(), 1000u);
  EXPECT_EQ(outcome.failure, platform::TransferFailure::kTooLarge);
}

// A body whose connection ends early comes as far as it came, with how it ended and what it was short of.
TEST_F(PageFetch, BodyThatBreaksOffSaysHowAndHowMuch) {
  struct Case {
    const char* name;
    ScriptedResponse response;
    platform::TransferFailure failure;
    std::uint64_t announced;
    bool chunked;
  };
  const std::string rest(4096, 'x');
  // Each case sends 6 bytes of a longer body. The announced 4102 is those 6 plus the 4096 that
  // never come, while a chunked body announces no length, hence 0.
  const Case cases[] = {
      {"closed before its length", ScriptedResponse::cut_mid_body("abcdef" + rest, 6),
       platform::TransferFailure::kBrokenOff, 4102, false},
      {"chunked without its last chunk", ScriptedResponse::chunked_without_last_chunk("abcdef"),
       platform::TransferFailure::kBrokenOff, 0, true},
      {"reset", ScriptedResponse::reset_mid_body("abcdef" + rest, 6),
       platform::TransferFailure::kConnectionReset, 4102, false},
  };
  for (const Case& c : cases) {
    server.enqueue(c.response);
    platform::TransferOutcome outcome;
    EXPECT_EQ(page_fetch(server.url("/p"), {}, &outcome).data(), "abcdef") << c.name;
    EXPECT_EQ(outcome.failure, c.failure) << c.name << ": " << outcome.detail;
    EXPECT_EQ(outcome.status, 200) << c.name;
    EXPECT_EQ(outcome.bytes_received, 6u) << c.name;
    EXPECT_EQ(outcome.announced_bytes, c.announced) << c.name;
    EXPECT_EQ(outcome.chunked, c.chunked) << c.name;
  }
}

}  // namespace
}  // namespace lexomir
