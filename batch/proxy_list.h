#pragma once
// A list of proxies as a user writes one (a proxy file, or the batch window's proxy box), one a line: "#"
// begins a comment, blank lines and the blanks around a proxy are skipped. Every proxy is checked before
// anything is asked, so that a mistake neither loses a proxy quietly nor hands a piece of text to every page.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/proxy_text.h"

namespace lexomir {

struct ProxyListFault {
  int line = 0;                          // 1-based
  std::string shown;                     // the proxy as it may be shown: never its password
  std::string fault;                     // what is wrong with it
  ProxyFault kind = ProxyFault::kEmpty;  // the same, as a kind
};

// The proxies in order, or nothing with fault set.
std::optional<std::vector<std::string>> split_proxy_list(std::string_view text, ProxyListFault& fault);

// What a proxy should look like, for a message.
inline constexpr char kProxyForm[] = "HOST:PORT, [IPv6]:PORT, optionally USER:PASSWORD@ in front";

}  // namespace lexomir
