// How runs end, one row per verdict, against a loopback service and real proxies. Each row says what the
// user is told: the verdict, words of its reason, and for the keyword method the status of the pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "segmentation/methods.h"
#include "segmentation/verification_markers.h"
#include "tests/segmentation/method_fixture.h"
#include "tests/support/free_port.h"
#include "tests/support/tinyproxy_fixture.h"

namespace lexomir::testing {
namespace {

using ::testing::HasSubstr;

// Which run function a row calls.
enum class Method { kHighlight, kKeywords };

// 百度安全验证 in GBK, as the service titles its check page.
constexpr char kCheckTitle[] = "\xB0\xD9\xB6\xC8\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4";

// A loopback address on a port from free_loopback_port, used where a connection should be refused.
std::string closed_address() { return "127.0.0.1:" + std::to_string(free_loopback_port()); }

// Replaces only the status line, so the body stays the one given.
ScriptedResponse with_status(ScriptedResponse response, const char* status_line) {
  response.status_line = status_line;
  return response;
}

// A 200 page whose first bytes come at once and whose end never does: a space every 100 ms after them.
ScriptedResponse still_arriving(std::string first) {
  // With no Content-Length, only the close can end the body. The trickle of spaces keeps the
  // connection open past the deadlines the rows set, so the deadline is what ends the page.
  ScriptedResponse response = ScriptedResponse::ok(std::move(first));
  response.content_length = false;
  response.endless_piece = " ";
  response.trickle = std::chrono::milliseconds(100);
  return response;
}

// Lets each row's arrange step reach the fixture's server, service, window and second server.
struct Scene {
  LoopbackServer& server;
  SearchService& service;
  RecordingWindow& window;
  LoopbackServer& proxy_server;  // stands in for a proxy where a test needs one to answer badly

  // A search page that links to one question page at path, which answers with page.
  void one_question(const ScriptedResponse& page, const std::string& path = "/question/1.html") {
    server.route(path, page);
    server.route_prefix("/search?", ScriptedResponse::ok(">  <a href=\"" + server.url(path) + "\" "));
  }
};

struct VerdictRow {
  const char* name;
  Method method;
  std::function<void(Scene&)> arrange;
  Verdict verdict;
  const char* reason;  // words the reason holds
  // When set, the test also requires exactly one page in the report and compares that page's
  // status.
  std::optional<PageStatus> page_status;
  const char* clipboard = nullptr;  // what the keyword method leaves there, where a row says
};

class VerdictTest : public MethodTest, public ::testing::WithParamInterface<VerdictRow> {
 protected:
  LoopbackServer proxy_server;
};

// Keywords a and b, closed by the /><meta delimiter; the rows that end with words expect a,b on
// the clipboard.
const char* kQuestionPage = "<meta name=\"keywords\" content=\"a,b\"/><meta name=\"description\">";

const VerdictRow kRows[] = {
    {"ClosedPort", Method::kHighlight, [](Scene& s) { s.service.host = closed_address(); },
     Verdict::kUnreachable, "connection refused", std::nullopt},
    {"HostThatCannotResolve", Method::kKeywords, [](Scene& s) { s.service.host = "lexomir-test.invalid"; },
     Verdict::kUnreachable, "from lexomir-test.invalid: host not found", std::nullopt},
    {"Forbidden", Method::kHighlight,
     [](Scene& s) {
       // A 403 whose body holds a highlight: the verdict is an HTTP error, and the test's last
       // branch requires the result to stay empty, so the highlight is not used.
       s.server.route_prefix("/search?",
                             with_status(ScriptedResponse::ok("<em>x</em>"), "HTTP/1.1 403 Forbidden"));
     },
     Verdict::kHttpError, "HTTP 403", std::nullopt},
    {"RedirectToCheckHost", Method::kHighlight,
     [](Scene& s) {
       // The reason quotes the Location that the redirect gave.
       s.server.route_prefix("/search?",
                             ScriptedResponse::redirect("http://wappass.invalid/static/captcha/tuxing.html"));
     },
     Verdict::kBlocked, "redirected to a verification page (http://wappass.invalid/", std::nullopt},
    {"RedirectToCheckPathOnTheSameHost", Method::kKeywords,
     [](Scene& s) {
       // A redirect to a marker path on the service's own host is also blocked, and the keyword
       // method still leaves the body it ended on on the clipboard.
       s.server.route_prefix("/search?", ScriptedResponse::redirect(s.server.url("/antispider?from=search")));
       s.server.route_prefix("/antispider", ScriptedResponse::ok("<html>please wait</html>"));
     },
     Verdict::kBlocked, "redirected to a verification page", std::nullopt, "<html>please wait</html>"},
    {"ForbiddenSearchPageStillReachesTheClipboard", Method::kKeywords,
     [](Scene& s) {
       // Even with a 403, the keyword method puts the search page's body on the clipboard, while
       // the verdict stays an HTTP error.
       s.server.route_prefix("/search?",
                             with_status(ScriptedResponse::ok("<em>x</em>"), "HTTP/1.1 403 Forbidden"));
     },
     Verdict::kHttpError, "HTTP 403", std::nullopt, "<em>x</em>"},
    {"SearchPageCutOffGivesWhatArrived", Method::kHighlight,
     [](Scene& s) {
       // A 1.5 s deadline shows in the reason as 1.5 s. The two highlights came before the
       // deadline, so the cut-off run still has words.
       s.service.page_limits.deadline = std::chrono::milliseconds(1500);
       s.server.route_prefix("/search?", still_arriving("<em>a</em><em>b</em>"));
     },
     Verdict::kCutOff, "was cut off after 1.5 s, ", std::nullopt},
    {"SearchPageCutOffGivesItsLinks", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       s.service.page_limits.deadline = std::chrono::milliseconds(1500);
       // The link is in the first bytes, so it arrives before the cut and its question page is
       // fetched normally.
       s.server.route_prefix("/search?",
                             still_arriving(">  <a href=\"" + s.server.url("/question/1.html") + "\" "));
     },
     Verdict::kCutOff, "was cut off after 1.5 s", PageStatus::kOk, "a,b"},
    // A page whose connection ends early keeps the words of what came, and is not a whole answer.
    {"SearchPageClosedBeforeItsLength", Method::kHighlight,
     [](Scene& s) {
       // 20 bytes is the two highlights, 10 each. The announced length is 20 plus 2048, and 2068
       // bytes shows as 2.0 KB.
       s.server.route_prefix(
           "/search?", ScriptedResponse::cut_mid_body("<em>a</em><em>b</em>" + std::string(2048, 'x'), 20));
     },
     Verdict::kCutOff, "broke off after 20 bytes of 2.0 KB (the connection closed before the end)",
     std::nullopt},
    {"SearchPageChunkedWithoutItsLastChunk", Method::kHighlight,
     [](Scene& s) {
       // A chunked body announces no length, so the reason gives only the 20 bytes that came.
       s.server.route_prefix("/search?",
                             ScriptedResponse::chunked_without_last_chunk("<em>a</em><em>b</em>"));
     },
     Verdict::kCutOff, "broke off after 20 bytes (the connection closed before the last chunk)",
     std::nullopt},
    {"SearchPageReset", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       const std::string links = ">  <a href=\"" + s.server.url("/question/1.html") + "\" ";
       // The reset comes right after the link markup, so the link is whole and its question page
       // still yields a,b.
       s.server.route_prefix("/search?",
                             ScriptedResponse::reset_mid_body(links + std::string(4096, 'x'), links.size()));
     },
     Verdict::kCutOff, "(the connection was reset)", PageStatus::kOk, "a,b"},
    {"SearchPageClosedBeforeAnyWord", Method::kHighlight,
     [](Scene& s) {
       // Only <p> came, 3 of 2051 bytes. With no fragment in what arrived, the run counts as
       // unreachable, not cut off.
       s.server.route_prefix("/search?", ScriptedResponse::cut_mid_body("<p>" + std::string(2048, 'x'), 3));
     },
     Verdict::kUnreachable,
     "broke off after 3 bytes of 2.0 KB (the connection closed before the end), and "
     "what came holds no highlighted fragment",
     std::nullopt},
    // A question page that breaks off is a failed one, whatever keywords came before the break.
    {"QuestionPageClosedBeforeItsLength", Method::kKeywords,
     [](Scene& s) {
       // The cut falls exactly after the keyword markup, yet the page still counts as unreachable
       // and the run as partial.
       s.one_question(ScriptedResponse::cut_mid_body(std::string(kQuestionPage) + std::string(2048, ' '),
                                                     std::string(kQuestionPage).size()));
     },
     Verdict::kPartial, "1 of 1 question pages could not be fetched (broke off after",
     PageStatus::kUnreachable},
    {"QuestionPageChunkedWithoutItsLastChunk", Method::kKeywords,
     [](Scene& s) { s.one_question(ScriptedResponse::chunked_without_last_chunk(kQuestionPage)); },
     Verdict::kPartial, "(the connection closed before the last chunk)", PageStatus::kUnreachable},
    {"QuestionPageReset", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::reset_mid_body(std::string(kQuestionPage) + std::string(4096, ' '),
                                                       std::string(kQuestionPage).size()));
     },
     Verdict::kPartial, "(the connection was reset)", PageStatus::kUnreachable},
    {"QuestionPagePastTheSizeLimit", Method::kKeywords,
     [](Scene& s) {
       // A 2048-byte cap below the question page's size fails the only page, and the run counts as
       // unreachable rather than partial.
       s.service.page_limits.max_bytes = 2048;
       s.one_question(ScriptedResponse::ok(std::string(kQuestionPage) + std::string(4096, ' ')));
     },
     Verdict::kUnreachable, "(larger than the size limit of 2 KB)", PageStatus::kUnreachable},
    {"ProxyWithAFullWidthColon", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       s.window.proxies = {"127.0.0.1\xA3\xBA" + std::to_string(free_loopback_port())};
     },
     Verdict::kProxyFailed, "its colon is the full-width", PageStatus::kProxyFailed},
    {"ProxyPortPast65535", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       s.window.proxies = {"127.0.0.1:70000"};
     },
     Verdict::kProxyFailed, "its port is past 65535", PageStatus::kProxyFailed},
    {"CheckPage", Method::kHighlight,
     [](Scene& s) {
       // The check page's title alone marks the run as blocked, even with status 200.
       s.server.route_prefix(
           "/search?", ScriptedResponse::ok(std::string("<title>") + kCheckTitle + "</title><body>x</body>"));
     },
     Verdict::kBlocked, "answered with a verification page", std::nullopt},
    {"CheckPageWithAnErrorStatus", Method::kKeywords,
     [](Scene& s) {
       // With both a check page and a 403, blocked wins over HTTP error, and the reason gives the
       // status in parentheses.
       s.server.route_prefix(
           "/search?", with_status(ScriptedResponse::ok(std::string("<title>") + kCheckTitle + "</title>"),
                                   "HTTP/1.1 403 Forbidden"));
     },
     Verdict::kBlocked, "verification page (HTTP 403)", std::nullopt},
    {"QuestionPastThePathLimit", Method::kHighlight, [](Scene& s) { s.window.question = Text(667, 'a'); },
     Verdict::kNotSent, "the question is 667 bytes in GBK; the search address allows at most 666",
     std::nullopt},
    {"ProxyThatRefuses", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       // A proxy on a closed port refuses the connection, so the question page fails as a proxy
       // failure.
       s.window.proxies = {closed_address()};
     },
     Verdict::kProxyFailed, "refused the connection", PageStatus::kProxyFailed},
    {"ProxyTextThatIsNoAddress", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       // Text that is no address fails every question page; with one link, the reason reads "all
       // 1".
       s.window.proxies = {"garbage!!"};
     },
     Verdict::kProxyFailed, "failed for all 1 question pages", PageStatus::kProxyFailed},
    {"ProxyAnswering502", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       // A proxy's own error page, keywords and all: none of it is the question's.
       s.proxy_server.set_default(with_status(
           ScriptedResponse::ok("<meta name=\"keywords\" content=\"PROXY-ERROR-PAGE\"/><meta name=\"x\">"),
           "HTTP/1.1 502 Bad Gateway"));
       // The 502 page carries keywords of its own. The proxy-failed verdict sends the test to its
       // last branch, which requires an empty result, so none of those keywords are used.
       s.window.proxies = {s.proxy_server.host_port()};
     },
     Verdict::kProxyFailed, "answered HTTP 502", PageStatus::kProxyFailed},
    {"ProxyThatStalls", Method::kKeywords,
     [](Scene& s) {
       s.one_question(ScriptedResponse::ok(kQuestionPage));
       s.proxy_server.set_default(ScriptedResponse::hang());
       s.window.proxies = {s.proxy_server.host_port()};
       // A proxy that never answers, with a 1 s question timeout: the page times out, and the run
       // is a proxy failure.
       s.service.question_timeout_seconds = 1;
     },
     Verdict::kProxyFailed, "timed out", PageStatus::kTimedOut},
    {"QuestionPageMissingDirect", Method::kKeywords,
     [](Scene& s) {
       // A 404 question page fetched directly is an HTTP error; its keywords are not used, since
       // the result must stay empty.
       s.one_question(with_status(ScriptedResponse::ok(kQuestionPage), "HTTP/1.1 404 Not Found"));
     },
     Verdict::kHttpError, "HTTP 404", PageStatus::kHttpError},
    {"PageWithoutFragments", Method::kHighlight,
     [](Scene& s) { s.server.route_prefix("/search?", ScriptedResponse::ok("<html>nothing</html>")); },
     Verdict::kNoResults, "holds no highlighted fragment", std::nullopt},
    {"PageWithoutLinks", Method::kKeywords,
     [](Scene& s) { s.server.route_prefix("/search?", ScriptedResponse::ok("<html>nothing</html>")); },
     Verdict::kNoResults, "holds no question link", std::nullopt},
    {"QuestionPagesWithoutKeywords", Method::kKeywords,
     [](Scene& s) { s.one_question(ScriptedResponse::ok("<html>no metadata</html>")); }, Verdict::kNoResults,
     "hold no keywords", PageStatus::kNoKeywords},
    {"Words", Method::kKeywords, [](Scene& s) { s.one_question(ScriptedResponse::ok(kQuestionPage)); },
     Verdict::kOk, "", PageStatus::kOk},
};

TEST_P(VerdictTest, RunSaysHowItEnded) {
  const VerdictRow& row = GetParam();
  // The second server must be listening before a row points the proxy box at it.
  ASSERT_TRUE(proxy_server.ok());
  Scene scene{server, service, window, proxy_server};
  row.arrange(scene);

  const RunReport report = row.method == Method::kHighlight ? run_highlight_method(window, service)
                                                            : run_keyword_method(window, service);

  // Verdicts are compared by name so that a failure prints readable names, with the reason beside
  // them.
  EXPECT_EQ(verdict_name(report.verdict), verdict_name(row.verdict)) << report.reason;
  EXPECT_THAT(report.reason, HasSubstr(row.reason));
  // A successful run has an empty reason and some words. Cut-off and partial runs keep words, and
  // every other verdict leaves the result empty.
  if (row.verdict == Verdict::kOk) {
    EXPECT_EQ(report.reason, "");
    EXPECT_NE(window.result, "");
  } else if (row.verdict == Verdict::kCutOff || row.verdict == Verdict::kPartial) {
    // A cut-off page, or a failed question page, says so beside the words of what arrived.
    EXPECT_NE(window.result, "");
  } else {
    EXPECT_EQ(window.result, "");
  }
  if (row.clipboard) {
    EXPECT_EQ(window.clipboard, Text(row.clipboard));
  }
  // Rows that name a page status serve one question page, so the report must hold exactly one.
  if (row.page_status) {
    ASSERT_EQ(report.pages.size(), 1u);
    EXPECT_EQ(page_status_name(report.pages[0].status), page_status_name(*row.page_status))
        << report.pages[0].reason;
  }
  EXPECT_TRUE(window.ended_idle());
}

INSTANTIATE_TEST_SUITE_P(Rows, VerdictTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Through a real proxy: tinyproxy passes the question page on, and says so when the page's host is gone.
TEST_F(MethodTest, ThroughTinyproxy) {
  Tinyproxy proxy;
  ASSERT_TRUE(proxy.ok()) << proxy.error();
  // A link to a port nobody listens on, which tinyproxy answers with a 5xx page of its own.
  const std::string gone = "http://" + closed_address() + "/question/2.html";
  server.route("/question/1.html", ScriptedResponse::ok(kQuestionPage));
  serve_search_page(">  <a href=\"" + server.url("/question/1.html") + "\" >  <a href=\"" + gone + "\" ");
  window.proxies = {proxy.proxy()};

  const RunReport report = run_keyword_method(window, service);

  // The words of the page that came stay, but the answer does not pass for a whole one.
  EXPECT_EQ(report.verdict, Verdict::kPartial);
  // One good page and one failed page make the run partial, and the good page's a and b are kept.
  EXPECT_THAT(report.reason, HasSubstr("1 of 2 question pages could not be fetched"));
  EXPECT_EQ(window.result, entries({"a", "b"}));
  ASSERT_EQ(report.pages.size(), 2u);
  EXPECT_EQ(report.pages[0].status, PageStatus::kOk);
  EXPECT_EQ(report.pages[0].keywords, 2);
  // The failed page's reason carries the proxy's own 5xx status.
  EXPECT_NE(report.pages[1].status, PageStatus::kOk) << proxy.log();
  EXPECT_THAT(report.pages[1].reason, HasSubstr("HTTP 5"));
}

TEST(VerificationMarkers, NamedInOneTable) {
  // A plain question page is no verification redirect, and a marker word that appears only in the
  // query does not count either.
  EXPECT_EQ(verification_redirect({"http://zhidao.baidu.com/question/1.html"}), std::nullopt);
  // The query may echo the question, whatever it says.
  EXPECT_EQ(verification_redirect({"http://zhidao.baidu.com/search?word=captcha"}), std::nullopt);
  // A marker host, a marker path in capitals and a relative marker path each match, and the hop
  // that holds the marker is the one returned.
  for (const char* location : {"https://wappass.baidu.com/static/captcha/tuxing.html?x=1",
                               "http://zhidao.baidu.com/ANTISPIDER/", "/verify?a=b"}) {
    EXPECT_EQ(verification_redirect({"http://a/", location}), std::optional<std::string>(location));
  }
  // The title marker counts on its own, and so does the second byte string; the shorter word
  // inside a highlight does not.
  EXPECT_TRUE(is_verification_page("<title>\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4</title>"));  // 安全验证, GBK
  EXPECT_TRUE(
      is_verification_page("\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5\xE9\xAA\x8C\xE8\xAF\x81\xE7\xA0\x81"));
  EXPECT_FALSE(is_verification_page("<em>\xD1\xE9\xD6\xA4</em>"));  // 验证 alone
}

}  // namespace
}  // namespace lexomir::testing
