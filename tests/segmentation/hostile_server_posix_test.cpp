// Servers that try to hold a run forever, fill its memory or write into its requests. Every run here ends
// within its deadline, stays small, and says what stopped it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <tuple>

#include "platform/inet/cookie_store.h"
#include "segmentation/methods.h"
#include "tests/segmentation/method_fixture.h"

namespace lexomir::testing {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

enum class Method { kHighlight, kKeywords };

constexpr auto kDeadline = 1s;
constexpr std::uint64_t kCap = 256 * 1024;
// Far above what a bounded run needs and far below what an unbounded one would take.
constexpr long kMemoryBoundKb = 768 * 1024;

struct HostileRow {
  const char* name;
  std::function<void(LoopbackServer&)> arrange;
  Verdict verdict;
  const char* reason;
};

ScriptedResponse endless(std::string piece, std::chrono::milliseconds trickle = 0ms) {
  ScriptedResponse response = ScriptedResponse::ok("");
  response.content_length = false;
  response.endless_piece = std::move(piece);
  response.trickle = trickle;
  return response;
}

const HostileRow kRows[] = {
    {"EndlessBody",
     [](LoopbackServer& s) { s.route_prefix("/search?", endless(std::string(4096, 'x') + "<em>w</em>")); },
     Verdict::kUnreachable, "is larger than the size limit of 256 KB"},
    {"EndlessHighlights",
     [](LoopbackServer& s) { s.route_prefix("/search?", endless("<em>w</em><em>v</em>")); },
     Verdict::kUnreachable, "is larger than the size limit of 256 KB"},
    // Cut off at the deadline: what arrived is searched, and holds nothing here.
    {"Trickle", [](LoopbackServer& s) { s.route_prefix("/search?", endless("<e", 50ms)); }, Verdict::kCutOff,
     "was cut off after 1 s"},
    {"ClosedMidBodyBeforeAnyWord",
     [](LoopbackServer& s) {
       s.route_prefix("/search?", ScriptedResponse::cut_mid_body(std::string(1000, 'x'), 10));
     },
     Verdict::kUnreachable, "broke off"},
    {"HugeHeaders",
     [](LoopbackServer& s) {
       ScriptedResponse response = ScriptedResponse::ok("<em>w</em>");
       std::string head = "HTTP/1.1 200 OK\r\n";
       for (int i = 0; i < 20000; ++i)
         head += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'f') + "\r\n";
       response.raw_head = head + "Content-Length: 10\r\n\r\n";
       s.route_prefix("/search?", response);
     },
     Verdict::kUnreachable, "could not fetch the search page"},
    {"LyingContentLength",
     [](LoopbackServer& s) {
       ScriptedResponse response = ScriptedResponse::ok("");
       response.raw_head = "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n<p>the rest never comes";
       response.content_length = false;
       s.route_prefix("/search?", response);
     },
     Verdict::kUnreachable, "broke off"},
    {"RedirectLoop",
     [](LoopbackServer& s) { s.route_prefix("/search?", ScriptedResponse::redirect("/search?again")); },
     Verdict::kUnreachable, "too many redirects"},
    {"ErrorPageWithWords",
     [](LoopbackServer& s) {
       ScriptedResponse response = ScriptedResponse::ok("<em>oops</em>>  <a href=\"/q\" ");
       response.status_line = "HTTP/1.1 500 Internal Server Error";
       s.route_prefix("/search?", response);
     },
     Verdict::kHttpError, "HTTP 500"},
};

class HostileServerTest : public MethodTest,
                          public ::testing::WithParamInterface<std::tuple<HostileRow, Method>> {};

TEST_P(HostileServerTest, RunStaysBoundedAndSaysWhy) {
  const auto& [row, method] = GetParam();
  row.arrange(server);
  service.page_limits.deadline = kDeadline;
  service.page_limits.max_bytes = kCap;

  const auto started = std::chrono::steady_clock::now();
  const RunReport report = method == Method::kHighlight ? run_highlight_method(window, service)
                                                        : run_keyword_method(window, service);
  const auto took = std::chrono::steady_clock::now() - started;

  // Bounded, however busy the machine: a run that ignored the limits would never end.
  EXPECT_LT(took, kDeadline + 20s);
  EXPECT_EQ(verdict_name(report.verdict), verdict_name(row.verdict)) << report.reason;
  EXPECT_THAT(report.reason, HasSubstr(row.reason));
  EXPECT_EQ(window.result, "");
  // Nothing of a page past the limit is used, so it does not count as fetched.
  if (report.search.failure == platform::TransferFailure::kTooLarge) {
    EXPECT_FALSE(report.page_fetched);
  }
  EXPECT_TRUE(window.ended_idle());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, kMemoryBoundKb);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileServerTest,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(Method::kHighlight, Method::kKeywords)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Method::kHighlight ? "Highlight" : "Keywords");
                         });

// A server that sets fifty new cookies with every answer: the store keeps to what a browser keeps, however
// many runs go by, through both methods.
TEST_F(MethodTest, CookieFloodStaysWithinTheStoreLimits) {
  platform::clear_cookies();
  std::atomic<int> answered{0};
  server.set_handler([&](const RecordedRequest&) -> std::optional<ScriptedResponse> {
    ScriptedResponse response = ScriptedResponse::ok("<em>w</em>");
    const int round = answered++;
    for (int i = 0; i < 50; ++i) {
      response.headers.push_back("Set-Cookie: c" + std::to_string(round) + "_" + std::to_string(i) +
                                 "=v; Max-Age=3600; Path=/");
    }
    return response;
  });
  for (int run = 0; run < 4; ++run) {
    run_highlight_method(window, service);
    run_keyword_method(window, service);
  }
  EXPECT_EQ(answered.load(), 8);
  EXPECT_LE(platform::stored_cookies().size(), 50u);
  platform::clear_cookies();
}

// A link that holds a bare CR would write its own header lines into the Referer line; it is not asked for.
TEST_F(MethodTest, LinkWithAControlByteIsNotRequested) {
  server.route_prefix("/question/",
                      ScriptedResponse::ok("<meta name=\"keywords\" content=\"k\"/><meta name=\"d\">"));
  serve_search_page(">  <a href=\"" + server.url("/question/1?a\rX-Injected: yes") + "\" >  <a href=\"" +
                    server.url("/question/2") + "\" ");

  const RunReport report = run_keyword_method(window, service);

  ASSERT_EQ(report.pages.size(), 2u);
  EXPECT_EQ(report.pages[0].status, PageStatus::kHttpError);
  EXPECT_THAT(report.pages[0].reason, HasSubstr("bad link"));
  EXPECT_EQ(report.pages[1].status, PageStatus::kOk);
  for (const auto& request : server.requests()) EXPECT_FALSE(request.header("X-Injected")) << request.raw;
  EXPECT_EQ(window.result, entries({"k"}));
}

// The highlight method keeps a fragment's bytes as the page gave them; a terminal is kept safe where the
// text is shown, not by changing the result.
TEST_F(MethodTest, ControlBytesInAWordStayInTheResult) {
  serve_search_page("<em>\x1b]0;PWNED\x07\x1b[2K</em>");
  const RunReport report = run_highlight_method(window, service);
  EXPECT_EQ(report.verdict, Verdict::kOk);
  EXPECT_EQ(window.result, entries({"\x1b]0;PWNED\x07\x1b[2K"}));
}

}  // namespace
}  // namespace lexomir::testing
