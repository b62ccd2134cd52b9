#include "web/proxy_text.h"

#include <algorithm>
#include <cctype>

namespace lexomir {

namespace {

// The mask has a fixed length, so the shown text never tells how long the password was.
constexpr char kMask[] = "***";

// Where the part after a scheme begins: "http://alice@h:1" -> 7.
std::size_t after_scheme(const std::string& proxy) {
  const std::size_t scheme_end = proxy.find("://");
  return scheme_end == std::string::npos ? 0 : scheme_end + 3;
}

// Letters, digits, '-', '.' and '_' only, so an IPv4 address passes as a name.
bool is_host_name(const std::string& host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
  });
}

// Only the characters and the presence of a colon are checked: "::1" passes, as does any run of
// hex digits, colons and dots that holds a colon.
bool is_v6_address(const std::string& inside) {
  return !inside.empty() && inside.find(':') != std::string::npos &&
         std::all_of(inside.begin(), inside.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
         });
}

}  // namespace

std::optional<HiddenSpan> hidden_part(const Text& proxy) {
  if (proxy_fault(proxy)) {
    // What cannot be parsed cannot be told apart: "alice:SECRET" may be a host and a bad port, or a user
    // whose "@HOST:PORT" was forgotten.
    const std::size_t colon = proxy.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // For "alice:SECRET" the colon is at 5, so the span begins at 6 and runs 6 bytes.
    return HiddenSpan{colon + 1, proxy.size() - colon - 1};
  }
  const std::size_t start = after_scheme(proxy);
  // The last "@" ends the credentials: a password may hold "@" itself, a host never does.
  const std::size_t at = proxy.rfind('@');
  // When the last "@" lies inside the scheme there is no user part, so nothing is hidden.
  if (at == std::string::npos || at < start) return std::nullopt;
  const std::size_t colon = proxy.find(':', start);
  // A first colon past the "@" belongs to host:port, so a user with no password, as in
  // "alice@h:1", hides nothing.
  if (colon == std::string::npos || colon > at) return std::nullopt;
  return HiddenSpan{colon + 1, at - colon - 1};
}

Text shown_proxy(const Text& proxy) {
  const std::optional<HiddenSpan> hidden = hidden_part(proxy);
  if (!hidden) return proxy;
  return proxy.substr(0, hidden->begin) + kMask + proxy.substr(hidden->begin + hidden->length);
}

std::optional<ProxyFault> proxy_fault_kind(const std::string& proxy) {
  if (proxy.empty()) return ProxyFault::kEmpty;
  for (const char c : proxy) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return ProxyFault::kBlank;
  }
  std::size_t start = 0;
  if (const std::size_t scheme_end = proxy.find("://"); scheme_end != std::string::npos) {
    std::string scheme = proxy.substr(0, scheme_end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http") return ProxyFault::kScheme;
    start = scheme_end + 3;
  }
  // The last "@", as in hidden_part, so a password holding "@" stays in the user part and both
  // functions agree.
  const std::size_t at = proxy.rfind('@');
  const bool has_user = at != std::string::npos && at >= start;
  if (has_user) {
    // Only an empty user is refused; what lies before the "@" is not checked further.
    if (at == start) return ProxyFault::kEmptyUser;
    start = at + 1;
  }
  const std::string host_port = proxy.substr(start);
  std::string host;
  std::string port;
  if (!host_port.empty() && host_port.front() == '[') {
    const std::size_t close = host_port.find(']');
    if (close == std::string::npos) return ProxyFault::kUnclosedIpv6;
    host = host_port.substr(1, close - 1);
    if (!is_v6_address(host)) return ProxyFault::kBadIpv6;
    if (close + 1 >= host_port.size() || host_port[close + 1] != ':') return ProxyFault::kNoPort;
    port = host_port.substr(close + 2);
  } else {
    // The last colon splits host from port, so an unbracketed IPv6 address leaves colons in the
    // host and fails as kBadHost.
    const std::size_t colon = host_port.rfind(':');
    if (colon == std::string::npos) return ProxyFault::kNoPort;
    host = host_port.substr(0, colon);
    port = host_port.substr(colon + 1);
    if (!is_host_name(host)) return ProxyFault::kBadHost;
  }
  const bool digits = std::all_of(port.begin(), port.end(),
                                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  // "alice:SECRET" is more likely a user whose "@HOST:PORT" was left out than a host with a bad port.
  if (!digits && !has_user && host_port.front() != '[') return ProxyFault::kUserWithoutHost;
  // Five digits at most keeps stoi within an int; an empty port, as in "h:", passes the all-digits
  // test and stops here.
  if (port.empty() || port.size() > 5 || !digits) return ProxyFault::kBadPort;
  const int number = std::stoi(port);
  // "0", and 65536 up to 99999, are refused here.
  if (number < 1 || number > 65535) return ProxyFault::kPortOutOfRange;
  return std::nullopt;
}

const char* proxy_fault_text(ProxyFault fault) {
  switch (fault) {
    case ProxyFault::kEmpty:
      return "no proxy";
    case ProxyFault::kBlank:
      return "a blank or control character";
    case ProxyFault::kScheme:
      return "a scheme other than http://";
    case ProxyFault::kEmptyUser:
      return "an empty user before '@'";
    case ProxyFault::kUnclosedIpv6:
      return "an IPv6 address without its ']'";
    case ProxyFault::kBadIpv6:
      return "a bad IPv6 address";
    case ProxyFault::kNoPort:
      return "no :PORT";
    case ProxyFault::kBadHost:
      return "a bad host";
    case ProxyFault::kUserWithoutHost:
      return "no port after ':' (USER:PASSWORD needs @HOST:PORT after it)";
    case ProxyFault::kBadPort:
      return "a bad port";
    case ProxyFault::kPortOutOfRange:
      return "a port outside 1 to 65535";
  }
  return "a bad proxy";
}

std::optional<std::string> proxy_fault(const std::string& proxy) {
  const std::optional<ProxyFault> fault = proxy_fault_kind(proxy);
  if (!fault) return std::nullopt;
  return proxy_fault_text(*fault);
}

}  // namespace lexomir
