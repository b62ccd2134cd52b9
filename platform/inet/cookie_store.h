#pragma once
// The one cookie store of the process, shared by every request on every thread: on Linux the store of
// libcurl's share handle (curl_cookie_share.h), on Windows a store of our own that the WinINet layer reads
// and fills (cookie_jar.h), since WinINet's would keep every cookie a server sets and send them all back.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexomir::platform {

// Empties the store, so that tests which read the exact bytes of a request start from no cookies.
void clear_cookies();

// What a browser keeps at least (RFC 6265, section 6.1), and what this store keeps at most: beyond either,
// the cookies set longest ago go first.
inline constexpr std::size_t kCookiesPerDomain = 50;
inline constexpr std::size_t kCookiesInAll = 3000;

// Evicts the oldest cookies beyond the limits. Called after every transfer that may have added cookies,
// since a server may set any number of them in one response.
void keep_cookie_limits();
// What may have added cookies says so (a response's Set-Cookie line, a cookie set by hand); the next
// transfer to end then keeps the limits, and the many that meet no new cookie need not list the store.
void note_cookies_added();
void keep_cookie_limits_if_added();

// One cookie as the store lists it: a line of the Netscape cookie file, its key and its place in time.
struct StoredCookie {
  std::string line;
  std::string key;        // domain, tail match, path and name: what makes two cookies the same one
  long long expires = 0;  // 0 for a session cookie
};
// The cookie that a line of the Netscape cookie file holds, as the store would list it; nothing for a line
// that holds none.
std::optional<StoredCookie> cookie_of_line(std::string_view line);
// The seven tab-separated fields of such a line (domain, subdomains, path, secure, expiry, name, value), its
// "#HttpOnly_" mark set aside; nothing for a line of another shape.
std::optional<std::array<std::string_view, 7>> cookie_line_fields(std::string_view line);
// Of cookies listed oldest first, those that the limits above keep, in the same order: what the store would
// hold after taking them all in turn, found without adding the many that it would evict at once.
std::vector<StoredCookie> within_cookie_limits(const std::vector<StoredCookie>& cookies);
// The live cookies (none expired), the one set longest ago first.
std::vector<StoredCookie> stored_cookies();
// Adds one line of the Netscape cookie file format to the store, as the newest cookie.
bool add_cookie_line(const std::string& line);
// Takes the cookie of this key out of the store.
void remove_cookie(const StoredCookie& cookie);

// Of the live cookies, oldest first, the places of those beyond the limits: from the newest back, a cookie
// past its domain's share, or past the whole store's, goes.
std::vector<std::size_t> cookies_beyond_limits(const std::vector<StoredCookie>& oldest_first);

// The time an Expires attribute names, in seconds since 1970; nothing when it names none. Read by the
// system's own date parser (libcurl's, WinINet's), so a date means what it means to the library that sends.
std::optional<long long> cookie_date(const std::string& text);

// Whether host lies in the cookie domain (without its leading dot): the domain itself or a name under it.
bool host_in_cookie_domain(std::string_view host, std::string_view domain);

// A cookie given as name and data ("1; path=/; expires=...") for host, as one line in the Netscape cookie
// file format that the store reads. Host-only unless the data names a domain that the host lies in; without
// a Path attribute the cookie's path is default_path. Nothing when the store could not keep it (no name, or
// tabs and line breaks that the format cannot carry).
std::optional<std::string> netscape_cookie_line(const std::string& host, const std::string& name,
                                                const std::string& data,
                                                const std::string& default_path = "/");

}  // namespace lexomir::platform
