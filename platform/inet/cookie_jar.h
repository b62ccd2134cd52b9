#pragma once
// The cookie engine for an internet layer whose library keeps no cookies of ours (WinINet, opened with its
// cookies off): which stored cookies a request sends, and which of a response's Set-Cookie lines are kept.
// Both follow the rules and limits that libcurl applies on Linux, so that a run sends the same cookies, never
// more bytes of them, whichever build makes it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/cookie_store.h"

namespace lexomir::platform {

// libcurl's limits: a Set-Cookie line longer than this is dropped; name and value together may not pass
// kCookieNameAndValue; a response sets at most kSetCookiesPerResponse; a request sends at most
// kCookiesPerRequest, in a Cookie line shorter than kCookieLineBytes.
inline constexpr std::size_t kSetCookieLineBytes = 5000;
inline constexpr std::size_t kCookieNameAndValue = 4096;
inline constexpr std::size_t kSetCookiesPerResponse = 50;
inline constexpr std::size_t kCookiesPerRequest = 150;
inline constexpr std::size_t kCookieLineBytes = 8190;

// The value of the Cookie line for a request to host and path (without its query) from the live cookies,
// oldest first; empty when none applies. secure: the request goes over https, or to the loopback host, where
// a cookie marked secure may go too.
std::string cookie_line_value(const std::vector<StoredCookie>& oldest_first, std::string_view host,
                              std::string_view path, bool secure);

// The cookies that a response's header block (status line and header lines) sets, as lines of the Netscape
// cookie file; those that the limits or the host refuse are left out.
std::vector<std::string> cookies_of_response(std::string_view header_block, const std::string& host,
                                             std::string_view request_path);

// Whether a request to host may carry cookies marked secure although it is plain http.
bool loopback_host(std::string_view host);

}  // namespace lexomir::platform
