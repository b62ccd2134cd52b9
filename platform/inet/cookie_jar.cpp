/*
 * Decides, for the WinINet layer, which stored cookies a request carries and which Set-Cookie
 * lines of a response become lines of the Netscape cookie file. cookie_line_value reads each
 * stored line into CookieParts through parts_of, filters by expiry, the secure flag, domain and
 * path, sorts the matches and joins them under kCookieLineBytes. cookies_of_response walks the
 * header block line by line, screens each Set-Cookie against the size limits and its Domain, and
 * hands the rest to netscape_cookie_line. Neither function touches the store: the caller passes
 * the cookies in and adds the lines it gets back.
 */
#include "platform/inet/cookie_jar.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/inet/cookie_text.h"

namespace lexomir::platform {
namespace {

using cookie_text::iequals;
using cookie_text::starts_with_nocase;
using cookie_text::trim;

// Views into the line given to parts_of, so a CookieParts must not outlive the string that line
// came from.
struct CookieParts {
  std::string_view domain;  // without a leading dot
  bool tailmatch = false;
  std::string_view path;
  bool secure = false;
  long long expires = 0;
  std::string_view name;
  std::string_view value;
};

// Nothing when the line lacks exactly seven tab-separated fields; a flag is set only by the exact
// text "TRUE".
std::optional<CookieParts> parts_of(std::string_view line) {
  const std::optional<std::array<std::string_view, 7>> fields = cookie_line_fields(line);
  if (!fields) return std::nullopt;
  const std::array<std::string_view, 7>& field = *fields;
  CookieParts parts;
  parts.domain = field[0];
  if (!parts.domain.empty() && parts.domain.front() == '.') parts.domain.remove_prefix(1);
  parts.tailmatch = field[1] == "TRUE";
  parts.path = field[2];
  parts.secure = field[3] == "TRUE";
  // A field that is not a number gives 0, so the cookie is taken as a session cookie and never
  // expires here.
  parts.expires = std::strtoll(std::string(field[4]).c_str(), nullptr, 10);
  parts.name = field[5];
  parts.value = field[6];
  return parts;
}

bool is_address(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return true;
  return !host.empty() &&
         std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// A path matches the cookie's when it is the same or lies below it (RFC 6265, 5.1.4); a trailing slash of
// the cookie's path is not part of it.
bool path_matches(std::string_view cookie_path, std::string_view path) {
  // Example: cookie path "/docs/" becomes "/docs"; "/docs/a" then matches because the next
  // character is '/', while "/docsx" does not.
  if (path.empty()) path = "/";
  if (cookie_path.size() > 1 && cookie_path.back() == '/') cookie_path.remove_suffix(1);
  if (path.substr(0, cookie_path.size()) != cookie_path) return false;
  // The middle test lets the root path "/" match every path, where the character after it is not
  // another slash.
  return path.size() == cookie_path.size() || cookie_path.back() == '/' || path[cookie_path.size()] == '/';
}

// order is the cookie's index in oldest_first, the last tie-break of the sort.
struct Match {
  CookieParts parts;
  std::size_t order = 0;
};

}  // namespace

bool loopback_host(std::string_view host) {
  return iequals(host, "localhost") || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

std::string cookie_line_value(const std::vector<StoredCookie>& oldest_first, std::string_view host,
                              std::string_view path, bool secure) {
  // "/a?b=/c" is matched as "/a".
  path = path.substr(0, path.find('?'));
  const long long now = static_cast<long long>(std::time(nullptr));
  const bool address = is_address(host);
  std::vector<Match> matches;
  // The cap is applied before sorting, so of more than 150 matching cookies the oldest 150 are the
  // ones considered.
  for (std::size_t i = 0; i < oldest_first.size() && matches.size() < kCookiesPerRequest; ++i) {
    const std::optional<CookieParts> parts = parts_of(oldest_first[i].line);
    if (!parts || (parts->expires != 0 && parts->expires <= now) || (parts->secure && !secure)) continue;
    // Host-only cookies, and every cookie when the host is an IP address, need the host and domain
    // equal (ignoring case); tail matching applies only to names.
    const bool domain_ok = parts->tailmatch && !address ? host_in_cookie_domain(host, parts->domain)
                                                        : iequals(host, parts->domain);
    if (domain_ok && path_matches(parts->path, path)) matches.push_back({*parts, i});
  }
  // Where one name is set for several paths, the most specific goes first.
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    // Longer path first, then longer domain, then longer name, then the newer cookie: "/a/b" goes
    // before "/a".
    if (a.parts.path.size() != b.parts.path.size()) return a.parts.path.size() > b.parts.path.size();
    if (a.parts.domain.size() != b.parts.domain.size()) return a.parts.domain.size() > b.parts.domain.size();
    if (a.parts.name.size() != b.parts.name.size()) return a.parts.name.size() > b.parts.name.size();
    return a.order > b.order;
  });
  std::string out;
  // The count starts with the header's own name, so the limit covers the whole Cookie line.
  std::size_t length = std::string_view("Cookie: ").size();
  for (const Match& match : matches) {
    const std::size_t add = match.parts.name.size() + match.parts.value.size() + 1;
    // Stops at the first cookie that would reach the limit, even if a later, shorter one would
    // fit: at length 8100, a cookie adding 100 gives 8200 and ends the line.
    if (length + add >= kCookieLineBytes) break;
    if (!out.empty()) {
      out += "; ";
      length += 2;
    }
    out.append(match.parts.name).append("=").append(match.parts.value);
    length += add;
  }
  return out;
}

std::vector<std::string> cookies_of_response(std::string_view header_block, const std::string& host,
                                             std::string_view request_path) {
  request_path = request_path.substr(0, request_path.find('?'));
  const std::size_t slash = request_path.rfind('/');
  // Up to and including the last slash: "/a/b/c?x" gives "/a/b/"; a path with no slash gives "/".
  const std::string default_path =
      slash == std::string_view::npos ? "/" : std::string(request_path.substr(0, slash + 1));
  std::vector<std::string> out;
  std::size_t seen = 0;
  // seen counts every Set-Cookie line, refused ones too, so a 51st is never read.
  while (!header_block.empty() && seen < kSetCookiesPerResponse) {
    const std::size_t end = header_block.find('\n');
    std::string_view line = header_block.substr(0, end);
    // A last line without a newline is consumed whole.
    header_block.remove_prefix(end == std::string_view::npos ? header_block.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    constexpr std::string_view kSetCookie = "Set-Cookie:";
    if (!starts_with_nocase(line, kSetCookie)) continue;
    ++seen;
    const std::string_view text = trim(line.substr(kSetCookie.size()));
    // Measured after trimming, name, value and attributes together.
    if (text.size() > kSetCookieLineBytes) continue;
    const std::size_t eq = text.find('=');
    const std::size_t semi = text.find(';');
    // A name=value pair must come before any semicolon: "a;b=c" is refused.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) continue;
    const std::string_view name = trim(text.substr(0, eq));
    const std::string_view value =
        trim(text.substr(eq + 1, semi == std::string_view::npos ? semi : semi - eq - 1));
    // Example: a 4095-byte name is refused; a 2000-byte name with a 2097-byte value gives 4097 and
    // is refused.
    if (name.size() >= kCookieNameAndValue - 1 || value.size() >= kCookieNameAndValue - 1 ||
        name.size() + value.size() > kCookieNameAndValue)
      continue;
    // A domain that the host does not lie in is refused whole, not taken as the host's own.
    bool foreign = false;
    // Scans each attribute after the first semicolon, stopping at the first foreign Domain.
    for (std::size_t at = semi; at != std::string_view::npos && !foreign;) {
      const std::size_t next = text.find(';', at + 1);
      const std::string_view attribute =
          trim(text.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
      at = next;
      const std::size_t sign = attribute.find('=');
      if (sign == std::string_view::npos || !iequals(trim(attribute.substr(0, sign)), "domain")) continue;
      std::string_view domain = trim(attribute.substr(sign + 1));
      if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
      // An empty Domain is ignored; one the host lies in is left to netscape_cookie_line.
      foreign = !domain.empty() && !host_in_cookie_domain(host, domain);
    }
    if (foreign) continue;
    // Passes the raw value with its attributes; netscape_cookie_line trims the value and may still
    // refuse the cookie.
    if (auto cookie =
            netscape_cookie_line(host, std::string(name), std::string(text.substr(eq + 1)), default_path))
      out.push_back(std::move(*cookie));
  }
  return out;
}

}  // namespace lexomir::platform
