// What both builds' cookie stores share: the Netscape cookie file's lines, a Set-Cookie turned into one, and
// the limits. Where the cookies are kept is each build's own (cookie_store_curl.cpp, cookie_jar_win32.cpp).
#include "platform/inet/cookie_store.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <unordered_map>

#include "platform/inet/cookie_text.h"

namespace lexomir::platform {
namespace {

using cookie_text::iequals;
using cookie_text::trim;

// The mark that the Netscape cookie file puts before the domain of an HttpOnly cookie; matched
// case-sensitively.
constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

// Starts set, so the first keep_cookie_limits_if_added always runs keep_cookie_limits; relaxed,
// since no other data is published through it.
std::atomic<bool> g_cookies_added{true};

}  // namespace

bool host_in_cookie_domain(std::string_view host, std::string_view domain) {
  if (iequals(host, domain)) return true;
  return host.size() > domain.size() + 1 && host[host.size() - domain.size() - 1] == '.' &&
         iequals(host.substr(host.size() - domain.size()), domain);
}

std::optional<std::array<std::string_view, 7>> cookie_line_fields(std::string_view line) {
  if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) line.remove_prefix(kHttpOnlyPrefix.size());
  std::array<std::string_view, 7> field;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const std::size_t tab = line.find('\t');
    // Exactly six tabs: a missing tab before the last field, or an extra one inside it, gives
    // nothing; "a\tb" fails.
    if ((tab == std::string_view::npos) != (i == field.size() - 1)) return std::nullopt;
    field[i] = line.substr(0, tab);
    if (tab != std::string_view::npos) line.remove_prefix(tab + 1);
  }
  return field;
}

std::optional<StoredCookie> cookie_of_line(std::string_view whole) {
  const std::optional<std::array<std::string_view, 7>> fields = cookie_line_fields(whole);
  if (!fields) return std::nullopt;
  const std::array<std::string_view, 7>& field = *fields;
  StoredCookie out;
  out.line = std::string(whole);
  // Only the domain is lower-cased, and it keeps its leading dot, so ".example.com" and
  // "example.com" make different keys.
  out.key = cookie_text::ascii_lower(field[0]) + '\t' + std::string(field[1]) + '\t' + std::string(field[2]) +
            '\t' + std::string(field[5]);
  const std::string expires(field[4]);
  char* end = nullptr;
  // An expiry that is not a number gives 0, a session cookie.
  out.expires = std::strtoll(expires.c_str(), &end, 10);
  return out;
}

std::vector<std::size_t> cookies_beyond_limits(const std::vector<StoredCookie>& oldest_first) {
  std::vector<std::size_t> out;
  // With no more cookies than one domain's share, neither limit can be passed.
  if (oldest_first.size() <= kCookiesPerDomain) return out;
  std::unordered_map<std::string, std::size_t> per_domain;
  std::size_t kept = 0;
  // Walks from the newest back, so newer cookies take the shares first; the indices come out in
  // descending order.
  for (std::size_t i = oldest_first.size(); i-- > 0;) {
    // The key begins with the domain, lower case; a leading dot only says the cookie is for its subdomains.
    std::string_view domain(oldest_first[i].key);
    domain = domain.substr(0, domain.find('\t'));
    if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
    // Example: with 51 cookies for one domain, the oldest is the 51st counted and goes; once 3000
    // are kept, every older cookie goes.
    if (++per_domain[std::string(domain)] > kCookiesPerDomain || kept == kCookiesInAll) {
      out.push_back(i);
    } else {
      ++kept;
    }
  }
  return out;
}

void note_cookies_added() { g_cookies_added.store(true, std::memory_order_relaxed); }

void keep_cookie_limits_if_added() {
  // Clearing the flag before the work means a cookie noted while the limits are kept sets it again
  // for the next transfer.
  if (g_cookies_added.exchange(false, std::memory_order_relaxed)) keep_cookie_limits();
}

std::vector<StoredCookie> within_cookie_limits(const std::vector<StoredCookie>& cookies) {
  std::vector<bool> dropped(cookies.size(), false);
  // Marked by index, so the descending order of the list does not matter.
  for (const std::size_t i : cookies_beyond_limits(cookies)) dropped[i] = true;
  std::vector<StoredCookie> out;
  out.reserve(cookies.size());
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    if (!dropped[i]) out.push_back(cookies[i]);
  }
  return out;
}

std::optional<std::string> netscape_cookie_line(const std::string& host, const std::string& name,
                                                const std::string& data, const std::string& default_path) {
  std::string_view rest(data);
  std::size_t semi = rest.find(';');
  // The value is the text before the first semicolon, trimmed.
  std::string_view value = trim(rest.substr(0, semi));
  // Defaults: host-only on host, with default_path, a session cookie.
  std::string domain = host;
  bool tailmatch = false;
  std::string path = default_path;
  bool secure = false;
  bool http_only = false;
  long long expires = 0;  // a session cookie
  std::optional<long long> max_age;
  while (semi != std::string_view::npos) {
    rest.remove_prefix(semi + 1);
    semi = rest.find(';');
    std::string_view attribute = trim(rest.substr(0, semi));
    std::size_t eq = attribute.find('=');
    std::string_view key = trim(attribute.substr(0, eq));
    std::string_view val = eq == std::string_view::npos ? std::string_view{} : trim(attribute.substr(eq + 1));
    // A Path that does not start with '/' is ignored and the default kept; a later valid Path
    // replaces an earlier one.
    if (iequals(key, "path") && !val.empty() && val.front() == '/') {
      path = std::string(val);
    } else if (iequals(key, "domain") && !val.empty()) {
      if (val.front() == '.') val.remove_prefix(1);
      // A Domain the host does not lie in is ignored, leaving the cookie host-only.
      if (!val.empty() && host_in_cookie_domain(host, val)) {
        domain = "." + std::string(val);
        tailmatch = true;
      }
    } else if (iequals(key, "expires")) {
      if (const std::optional<long long> when = cookie_date(std::string(val)))
        expires = *when > 0 ? *when : 1;
    } else if (iequals(key, "max-age")) {
      char* end = nullptr;
      std::string digits(val);
      long long seconds = std::strtoll(digits.c_str(), &end, 10);
      // Only a whole number counts: "10s" is ignored.
      if (!digits.empty() && *end == '\0') max_age = seconds;
    } else if (iequals(key, "secure")) {
      secure = true;
    } else if (iequals(key, "httponly")) {
      http_only = true;
    }
  }
  // Max-Age wins over Expires in either order; 0 or less gives 1, an expired cookie, so the store
  // deletes its key. Max-Age=60 gives now + 60.
  if (max_age) expires = *max_age <= 0 ? 1 : static_cast<long long>(std::time(nullptr)) + *max_age;

  std::string line = std::string(http_only ? "#HttpOnly_" : "") + domain + '\t' +
                     (tailmatch ? "TRUE" : "FALSE") + '\t' + path + '\t' + (secure ? "TRUE" : "FALSE") +
                     '\t' + std::to_string(expires) + '\t' + name + '\t' + std::string(value);
  // Checked on the built line, so a line break in the host or path is refused too.
  if (name.empty() || host.empty() || line.find_first_of("\r\n") != std::string::npos ||
      name.find('\t') != std::string::npos || value.find('\t') != std::string_view::npos) {
    return std::nullopt;
  }
  return line;
}

}  // namespace lexomir::platform
