#pragma once
// A proxy as it may be shown: in a message, a reason, a record. The proxy box and -x may carry a user and
// a password ("alice:SECRET@host:port", with or without "http://"); the password never leaves the process.
#include <optional>
#include <string>

#include "text/text.h"

namespace lexomir {

// "alice:***@host:port" for "alice:SECRET@host:port"; a proxy without a password as it is.
Text shown_proxy(const Text& proxy);

// Checks one proxy as a user writes it: [http://][user[:password]@]host:port, the host a name, an IPv4
// address or an IPv6 address in brackets, the port 1 to 65535. Nothing when it is sound, else what is wrong.
std::optional<std::string> proxy_fault(const std::string& proxy);

}  // namespace lexomir
