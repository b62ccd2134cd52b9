// What the exchange worker passes to the internet layer and writes back into the record, seen through a
// recording layer. The bytes that reach a real server are checked in exchange_wire_posix_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/web/exchange_request.h"
#include "tests/web/recording_internet.h"
#include "web/exchange_file.h"
#include "web/exchange_worker.h"

namespace lexomir {
namespace {

using ::testing::ElementsAre;
using testing::RecordingInternet;
using namespace std::string_literals;

using Request = testing::ExchangeRequest;

// Builds a request by assigning each given member through its pointer-to-member, in order, so a
// member listed twice keeps its last value. For example, req({{&Request::method, "POST"}}, false)
// gives a POST with redirects off.
Request req(std::initializer_list<std::pair<std::string Request::*, std::string>> fields,
            bool redirects = true) {
  Request r;
  for (const auto& [field, value] : fields) r.*field = value;
  r.redirects = redirects;
  return r;
}

RequestRecord run(const Request& request, RecordingInternet& internet) {
  return testing::exchange(request, internet);
}

// These are copied into std::string so the expected header texts can be joined with +.
const std::string kAccept = kDefaultAcceptLine;
const std::string kLanguage = kDefaultLanguageLine;
const std::string kForm = kFormContentTypeLine;

struct HeaderCase {
  const char* name;
  Request request;
  // sent_headers is the exact header text handed to the internet layer, and sent_data is the body
  // passed with it.
  std::string sent_headers;
  std::string sent_data;
};

class CompletedHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CompletedHeaders, AreSentAsTheWorkerBuildsThem) {
  RecordingInternet internet;
  // A status line is supplied so that the exchange runs through to sending.
  internet.raw_headers = "HTTP/1.1 200 OK\r\n\r\n";
  run(GetParam().request, internet);
  ASSERT_TRUE(internet.sent_headers.has_value());
  EXPECT_EQ(*internet.sent_headers, GetParam().sent_headers);
  EXPECT_EQ(internet.sent_data, GetParam().sent_data);
}

// The caller's headers come first, unchanged, then the default Accept line, a Referer to the
// request URL, and the default language line. A POST with data adds the form type (unless the
// caller gave a Content-Type) and Content-Length, counting the NUL in "a\0b" as 3. A cookie line,
// even a blank one, follows with an extra CRLF. "RefererNo" is cut down to its line end and
// suppresses Referer. An unterminated caller header runs straight into the next line.
INSTANTIATE_TEST_SUITE_P(
    Worker, CompletedHeaders,
    ::testing::Values(
        HeaderCase{"EmptyGetGetsDefaultsInOrder", {}, kAccept + "Referer: http://host/p\r\n" + kLanguage, ""},
        HeaderCase{"LanguageLineHidesTheAcceptDefault", req({{&Request::headers, "Accept-Language: en\r\n"}}),
                   "Accept-Language: en\r\nReferer: http://host/p\r\n", ""},
        HeaderCase{"RefererNoMarkerIsRemovedAndNoRefererAdded", req({{&Request::headers, "RefererNo\r\n"}}),
                   "\r\n" + kAccept + kLanguage, ""},
        HeaderCase{"CallersRefererIsKept", req({{&Request::headers, "Referer: x\r\n"}}),
                   "Referer: x\r\n" + kAccept + kLanguage, ""},
        HeaderCase{"UnterminatedHeadersRunTogether", req({{&Request::headers, "X-A: 1"}}),
                   "X-A: 1" + kAccept + "Referer: http://host/p\r\n" + kLanguage, ""},
        HeaderCase{"GetCookiesCloseTheHeaders", req({{&Request::cookies, "a=1; b=2"}}),
                   kAccept + "Referer: http://host/p\r\n" + kLanguage + "Cookie: a=1; b=2\r\n\r\n", ""},
        HeaderCase{"BlankCookiesStillMakeACookieLine", req({{&Request::cookies, "  "}}),
                   kAccept + "Referer: http://host/p\r\n" + kLanguage + "Cookie:   \r\n\r\n", ""},
        HeaderCase{
            "PostGetsFormTypeLengthThenCookie",
            req({{&Request::method, "POST"}, {&Request::data, "hello world"}, {&Request::cookies, "c=1"}}),
            kAccept + "Referer: http://host/p\r\n" + kLanguage + kForm +
                "Content-Length: 11\r\nCookie: c=1\r\n\r\n",
            "hello world"},
        HeaderCase{"PostKeepsCallersContentType",
                   req({{&Request::method, "POST"},
                        {&Request::headers, "Content-Type: text/plain\r\n"},
                        {&Request::data, "a\0b"s}}),
                   "Content-Type: text/plain\r\n" + kAccept + "Referer: http://host/p\r\n" + kLanguage +
                       "Content-Length: 3\r\n",
                   "a\0b"s},
        HeaderCase{"EmptyPostHasNoFormLines", req({{&Request::method, "POST"}}),
                   kAccept + "Referer: http://host/p\r\n" + kLanguage, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlagCase {
  const char* name;
  Request request;
  // flags is the exact value expected at open_request, and port is the one expected at connect.
  std::uint32_t flags;
  int port;
};

class RequestFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(RequestFlags, FollowTheRequest) {
  RecordingInternet internet;
  run(GetParam().request, internet);
  EXPECT_EQ(internet.flags, GetParam().flags);
  EXPECT_EQ(internet.port, GetParam().port);
}

// Non-blank own cookies add 0x00080000 and turning redirects off adds 0x00200000. Any "https" in
// the URL, in any case and anywhere, replaces the whole value with 0x00800000 alone and selects
// port 443, even with cookies set and redirects off.
INSTANTIATE_TEST_SUITE_P(
    Worker, RequestFlags,
    ::testing::Values(FlagCase{"PlainHttp", {}, 0x80004010u, 80},
                      FlagCase{"OwnCookiesKeepTheStoreOut",
                               req({{&Request::url, "http://host:81/"}, {&Request::cookies, "a=1"}}),
                               0x80084010u, 81},
                      FlagCase{"BlankCookiesDoNot", req({{&Request::cookies, " "}}), 0x80004010u, 80},
                      FlagCase{"NoRedirects", req({}, false), 0x80204010u, 80},
                      FlagCase{"HttpsIsSecureAlone",
                               req({{&Request::url, "https://host/"}, {&Request::cookies, "a=1"}}, false),
                               0x00800000u, 443},
                      FlagCase{"HttpsFoundAnywhereInAnyCase",
                               req({{&Request::url, "http://host/?u=HTTPS://x"}}), 0x00800000u, 443}),
    [](const auto& info) { return std::string(info.param.name); });

struct AgentCase {
  const char* name;
  std::string headers;
  std::string agent;
};

class AgentText : public ::testing::TestWithParam<AgentCase> {};

// The agent is taken from a User-Agent line matched in any case and trimmed, and falls back to the
// default when there is none. A line without CRLF gives an empty agent. In every case the caller's
// headers still open the sent text unchanged.
TEST_P(AgentText, ComesFromTheHeadersOrTheDefault) {
  RecordingInternet internet;
  run(req({{&Request::headers, GetParam().headers}}), internet);
  EXPECT_EQ(internet.agent, GetParam().agent);
  EXPECT_EQ(internet.sent_headers->substr(0, GetParam().headers.size()), GetParam().headers);
}

INSTANTIATE_TEST_SUITE_P(Worker, AgentText,
                         ::testing::Values(AgentCase{"None", "", kDefaultUserAgent},
                                           AgentCase{"Given", "User-Agent: Tool/1.0\r\n", "Tool/1.0"},
                                           AgentCase{"AnyCaseTrimmed", "X: 1\r\nuser-agent:  T 2 \r\n",
                                                     "T 2"},
                                           AgentCase{"UnterminatedGivesEmpty", "User-Agent: Tool", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Worker, OpensClosesAndReadsInOrder) {
  RecordingInternet internet;
  // The body is 5004 bytes, so reads of 2048, 2048 and 908 bytes are followed by a fourth
  // 2048-byte read that returns nothing. The host is lower-cased, the path keeps its query and
  // fragment, and the proxy list is "http=" followed by the proxy.
  internet.body = std::string(5000, 'x') + "\0end"s;
  internet.raw_headers = "HTTP/1.1 200 OK\r\nX: y\r\n\r\n";
  const RequestRecord out =
      run(req({{&Request::url, "http://Host:81/a?b=1#f"}, {&Request::proxy, "proxy:81"}}), internet);

  EXPECT_THAT(internet.calls, ElementsAre("open", "connect", "open_request", "send", "query 22 2048",
                                          "close request", "close connection", "close session"));
  EXPECT_EQ(internet.access_type, platform::kOpenProxy);
  EXPECT_EQ(internet.proxy_list, "http=proxy:81");
  EXPECT_EQ(internet.host, "host");
  EXPECT_EQ(internet.port, 81);
  EXPECT_EQ(internet.method, "GET");
  EXPECT_EQ(internet.path, "/a?b=1#f");
  EXPECT_EQ(internet.version, "HTTP/1.1");
  // Read in 2048-byte chunks until one delivers nothing.
  EXPECT_THAT(internet.read_sizes, ElementsAre(2048u, 2048u, 2048u, 2048u));

  EXPECT_EQ(out[kBodyField].data(), internet.body);
  EXPECT_EQ(out[kReturnedCookiesField].data(), "");
  // The proxy and redirect choice are written back into the record alongside what came back.
  EXPECT_EQ(out[kReturnedHeadersField].data(), internet.raw_headers);
  EXPECT_EQ(out[kProxyField].data(), "proxy:81");
  EXPECT_EQ(out[kRedirectField].data(), kTrueText);
}

// An empty proxy field opens a direct session with no proxy list.
TEST(Worker, DirectSessionWhenTheProxyFieldIsEmpty) {
  RecordingInternet internet;
  run({}, internet);
  EXPECT_EQ(internet.access_type, platform::kOpenDirect);
  EXPECT_EQ(internet.proxy_list, "");
}

TEST(Worker, CookieWalkCollectsAndStoresEverySetCookieLine) {
  // Set-Cookie lines are matched in any case. The returned-cookies field takes the text before
  // each line's first ";" and adds ";" after it, so lines with no ";" ("c=3", "flag") contribute
  // empty pieces, giving "a=1;b=2;;;". The store instead receives the name before "=" and
  // everything after it.
  RecordingInternet internet;
  internet.raw_headers =
      "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nX: 1\r\nset-cookie: b=2; path=/\r\nSet-Cookie: c=3\r\n"
      "Set-Cookie: flag\r\n\r\n";
  const RequestRecord out = run(req({{&Request::url, "https://Secure/login"}}), internet);
  EXPECT_EQ(out[kReturnedCookiesField].data(), "a=1;b=2;;;");
  using Cookie = std::tuple<std::string, std::string, std::string>;
  // Stored for "http://" + host even for https; a line without "=" is all data and no name.
  EXPECT_THAT(
      internet.cookies_set,
      ElementsAre(Cookie{"http://secure", "a", "1; path=/"}, Cookie{"http://secure", "b", "2; path=/"},
                  Cookie{"http://secure", "c", "3"}, Cookie{"http://secure", "", "flag"}));
  // Cookies go into the store after the handles are closed.
  EXPECT_EQ(internet.calls[internet.calls.size() - 5], "close session");
}

TEST(Worker, NoResponseLeavesBlankHeadersAndNoCookies) {
  // The recording layer returns no headers here, so the headers field comes back blank. The
  // cookies the request sent are not echoed back as returned cookies.
  RecordingInternet internet;
  const RequestRecord out = run(req({{&Request::cookies, "mine=1"}}), internet);
  EXPECT_EQ(out[kBodyField].data(), "");
  EXPECT_EQ(out[kReturnedHeadersField].data(), std::string(2048, ' '));
  EXPECT_EQ(out[kReturnedCookiesField].data(), "");
}

// An unknown method never reaches the send step, so no headers are recorded and the headers field
// is left blank.
TEST(Worker, UnknownMethodSendsNothing) {
  RecordingInternet internet;
  internet.body = "never read";
  const RequestRecord out = run(req({{&Request::method, "PUT"}}), internet);
  EXPECT_FALSE(internet.sent_headers.has_value());
  EXPECT_EQ(out[kReturnedHeadersField].data(), std::string(2048, ' '));
}

struct FailureCase {
  const char* name;
  // Each flag makes one opening step fail. calls is the exact sequence expected up to the cleanup.
  bool open, connect, request;
  std::vector<std::string> calls;
};

class OpenFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpenFailure, ClosesWhatWasOpenedAndWritesTheRecordBackEmpty) {
  // Only the handles opened before the failure are closed, newest first. Unlike a missing
  // response, the headers field here is empty rather than 2048 spaces, while the caller's extra
  // headers and data stay in the record.
  RecordingInternet internet;
  internet.fail_open = GetParam().open;
  internet.fail_connect = GetParam().connect;
  internet.fail_request = GetParam().request;
  internet.raw_headers = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n";
  const RequestRecord out = run(
      req({{&Request::headers, "H: 1\r\n"}, {&Request::data, "d"}, {&Request::cookies, "c=1"}}), internet);
  EXPECT_EQ(internet.calls, GetParam().calls);
  // The method and the cookies sent are not handed back as if they were returned cookies and headers.
  EXPECT_EQ(out[kBodyField].data(), "");
  EXPECT_EQ(out[kReturnedCookiesField].data(), "");
  EXPECT_EQ(out[kReturnedHeadersField].data(), "");
  EXPECT_EQ(out[kExtraHeadersField].data(), "H: 1\r\n");
  EXPECT_EQ(out[kSubmittedDataField].data(), "d");
}

INSTANTIATE_TEST_SUITE_P(
    Worker, OpenFailure,
    ::testing::Values(FailureCase{"Session", true, false, false, {"open"}},
                      FailureCase{"Connection", false, true, false, {"open", "connect", "close session"}},
                      FailureCase{"Request",
                                  false,
                                  false,
                                  true,
                                  {"open", "connect", "open_request", "close connection", "close session"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Worker, UnreadableRecordIsLeftAsItWas) {
  ExchangeFile file;
  ASSERT_TRUE(file.write(std::string("\x03\0\0\0abc", 7)));
  RecordingInternet internet;
  // A record the worker cannot read makes no call into the internet layer and leaves every byte of
  // the file as it was.
  run_exchange(file, internet);
  EXPECT_TRUE(internet.calls.empty());
  EXPECT_EQ(file.contents(), std::string("\x03\0\0\0abc", 7));
}

}  // namespace
}  // namespace lexomir
