#pragma once
// A proxy as it may be shown: in a message, a reason, a record. The proxy box and -x may carry a user and
// a password ("alice:SECRET@host:port", with or without "http://"); the password never leaves the process.
#include <cstddef>
#include <optional>
#include <string>

#include "text/text.h"

namespace lexomir {

// The bytes of a proxy text that are never shown: the password of a proxy that parses; everything after the
// first colon of one that does not, which may be "USER:PASSWORD" without its "@HOST:PORT". Nothing when the
// whole text may show (no password, or no colon).
struct HiddenSpan {
  std::size_t begin = 0;
  std::size_t length = 0;
};
std::optional<HiddenSpan> hidden_part(const Text& proxy);

// The proxy with its hidden part as "***": "alice:***@host:port" for "alice:SECRET@host:port", "alice:***"
// for "alice:SECRET"; a proxy without a password as it is.
Text shown_proxy(const Text& proxy);

// What can be wrong with a proxy as a user writes it.
enum class ProxyFault {
  kEmpty,
  kBlank,   // a blank or a control character inside
  kScheme,  // a scheme other than http://
  kEmptyUser,
  kUnclosedIpv6,
  kBadIpv6,
  kNoPort,
  kBadHost,
  kUserWithoutHost,  // "USER:PASSWORD" without its "@HOST:PORT"
  kBadPort,
  kPortOutOfRange,
};

// Checks one proxy as a user writes it: [http://][user[:password]@]host:port, the host a name, an IPv4
// address or an IPv6 address in brackets, the port 1 to 65535. Nothing when it is sound, else what is wrong:
// as a kind, or in lexomir-cli's words.
std::optional<ProxyFault> proxy_fault_kind(const std::string& proxy);
const char* proxy_fault_text(ProxyFault fault);
std::optional<std::string> proxy_fault(const std::string& proxy);

}  // namespace lexomir
