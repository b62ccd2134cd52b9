// The cookie engine of the Windows layer: which cookies a request sends and which a response sets, with
// the limits that keep a cookie flood from growing every later request. It runs on both builds.
#include "platform/inet/cookie_jar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace lexomir::platform {
namespace {

std::string later() { return std::to_string(static_cast<long long>(std::time(nullptr)) + 3600); }

StoredCookie cookie(const std::string& domain, bool tail, const std::string& path, bool secure,
                    const std::string& name, const std::string& value = "v", std::string expires = "") {
  if (expires.empty()) expires = later();
  const std::string line = domain + "\t" + (tail ? "TRUE" : "FALSE") + "\t" + path + "\t" +
                           (secure ? "TRUE" : "FALSE") + "\t" + expires + "\t" + name + "\t" + value;
  return *cookie_of_line(line);
}

struct SendRow {
  std::string name;
  StoredCookie cookie;
  std::string host;
  std::string path;
  bool secure;
  bool sent;
};

TEST(CookieJar, SendsWhatTheHostAndPathMatch) {
  const std::vector<SendRow> rows = {
      {"host only, same host", cookie("a.test", false, "/", false, "c"), "a.test", "/x", false, true},
      {"host only, a subdomain", cookie("a.test", false, "/", false, "c"), "www.a.test", "/", false, false},
      {"domain, a subdomain", cookie(".a.test", true, "/", false, "c"), "www.a.test", "/", false, true},
      {"domain, a name that only ends alike", cookie(".a.test", true, "/", false, "c"), "xa.test", "/", false,
       false},
      {"an address matches only itself", cookie("0.0.1", true, "/", false, "c"), "127.0.0.1", "/", false,
       false},
      {"path below", cookie("a.test", false, "/q", false, "c"), "a.test", "/q/1.html", false, true},
      {"path alike but not below", cookie("a.test", false, "/q", false, "c"), "a.test", "/qq", false, false},
      {"path with a query", cookie("a.test", false, "/q", false, "c"), "a.test", "/q?x=/", false, true},
      {"secure over http", cookie("a.test", false, "/", true, "c"), "a.test", "/", false, false},
      {"secure over https", cookie("a.test", false, "/", true, "c"), "a.test", "/", true, true},
      {"expired", cookie("a.test", false, "/", false, "c", "v", "1"), "a.test", "/", false, false},
  };
  for (const SendRow& row : rows) {
    EXPECT_EQ(cookie_line_value({row.cookie}, row.host, row.path, row.secure), row.sent ? "c=v" : "")
        << row.name;
  }
  EXPECT_TRUE(loopback_host("127.0.0.1"));
  EXPECT_TRUE(loopback_host("LocalHost"));
  EXPECT_FALSE(loopback_host("127.0.0.2"));
}

TEST(CookieJar, TheLongestPathGoesFirst) {
  const std::vector<StoredCookie> cookies = {cookie("a.test", false, "/", false, "n", "root"),
                                             cookie("a.test", false, "/q/", false, "n", "deep"),
                                             cookie("a.test", false, "/", false, "m", "1")};
  EXPECT_EQ(cookie_line_value(cookies, "a.test", "/q/1", false), "n=deep; m=1; n=root");
}

TEST(CookieJar, ARequestCarriesAtMostOneHundredFiftyCookiesInEightKilobytes) {
  std::vector<StoredCookie> many;
  for (int i = 0; i < 1000; ++i)
    many.push_back(cookie("a.test", false, "/", false, "c" + std::to_string(i), "1"));
  const std::string few = cookie_line_value(many, "a.test", "/", false);
  EXPECT_EQ(std::count(few.begin(), few.end(), '='), static_cast<long>(kCookiesPerRequest));

  std::vector<StoredCookie> large;
  for (int i = 0; i < 20; ++i)
    large.push_back(cookie("a.test", false, "/", false, "big" + std::to_string(i), std::string(4000, 'v')));
  const std::string line = cookie_line_value(large, "a.test", "/", false);
  EXPECT_LT(line.size() + std::string("Cookie: ").size(), kCookieLineBytes);
  EXPECT_EQ(std::count(line.begin(), line.end(), '='), 2);
}

TEST(CookieJar, AResponseSetsCookiesWithinTheLimits) {
  std::string head = "HTTP/1.1 200 OK\r\n";
  head += "Set-Cookie: plain=1\r\n";
  head += "set-cookie: scoped=2; Path=/only; Max-Age=60\r\n";
  head += "Set-Cookie: wide=3; Domain=.a.test\r\n";
  head += "Set-Cookie: foreign=4; Domain=b.test\r\n";
  head += "Set-Cookie: huge=" + std::string(4095, 'v') + "\r\n";
  head += "Set-Cookie: longline=1; Comment=" + std::string(5000, 'x') + "\r\n";
  head += "Set-Cookie: novalue\r\n\r\n";
  const std::vector<std::string> lines = cookies_of_response(head, "www.a.test", "/q/page.html?x=/y");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "www.a.test\tFALSE\t/q/\tFALSE\t0\tplain\t1");
  EXPECT_EQ(lines[1].rfind("www.a.test\tFALSE\t/only\tFALSE\t", 0), 0u);
  EXPECT_EQ(lines[1].find("\t0\t"), std::string::npos);
  EXPECT_EQ(lines[2], ".a.test\tTRUE\t/q/\tFALSE\t0\twide\t3");

  std::string flood = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 1000; ++i) flood += "Set-Cookie: f" + std::to_string(i) + "=1\r\n";
  EXPECT_EQ(cookies_of_response(flood, "a.test", "/").size(), kSetCookiesPerResponse);
}

}  // namespace
}  // namespace lexomir::platform
