#pragma once
// The one cookie store of the process, shared by every request on every thread through a curl share handle.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace lexomir::platform {

// Initialises libcurl once for the process and hands out the share handle that holds the cookies.
// It lives as long as the process: detached workers may still use it while the program ends.
CURLSH* cookie_share();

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
// Of cookies listed oldest first, those that the limits above keep, in the same order: what the store would
// hold after taking them all in turn, found without adding the many that it would evict at once.
std::vector<StoredCookie> within_cookie_limits(const std::vector<StoredCookie>& cookies);
// The live cookies (none expired), the one set longest ago first.
std::vector<StoredCookie> stored_cookies();
// Adds one line of the Netscape cookie file format to the store, as the newest cookie.
bool add_cookie_line(const std::string& line);
// Takes the cookie of this key out of the store.
void remove_cookie(const StoredCookie& cookie);

// A cookie given as name and data ("1; path=/; expires=...") for host, as one line in the Netscape cookie
// file format that the store reads. Host-only unless the data names a domain that the host lies in.
// Nothing when the store could not keep it (no name, or tabs and line breaks that the format cannot carry).
std::optional<std::string> netscape_cookie_line(const std::string& host, const std::string& name,
                                                const std::string& data);

}  // namespace lexomir::platform
