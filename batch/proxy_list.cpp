/*
 * Splits the text on `'\n'`, counting every line, blank or comment, so a fault names the line
 * number an editor shows. The first bad proxy stops the whole list.
 */
#include "batch/proxy_list.h"

#include "web/proxy_text.h"

namespace lexomir {

std::optional<std::vector<std::string>> split_proxy_list(std::string_view text, ProxyListFault& fault) {
  std::vector<std::string> proxies;
  int number = 0;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    // When the last line has no `'\n'`, `from` goes past the end and the loop ends.
    from = end + 1;
    ++number;
    // Notepad saves UTF-8 with a byte-order mark in front: it belongs to the file, not to the first proxy.
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    // Blanks are trimmed from both ends: `"  h:80 \r"` loses its `\r` above and becomes `"h:80"`.
    const std::string proxy(line.substr(first, line.find_last_not_of(" \t") + 1 - first));
    if (const std::optional<ProxyFault> wrong = proxy_fault_kind(proxy)) {
      fault = {number, shown_proxy(proxy), proxy_fault_text(*wrong), *wrong};
      return std::nullopt;
    }
    proxies.push_back(proxy);
  }
  return proxies;
}

}  // namespace lexomir
