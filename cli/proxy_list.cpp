#include "cli/proxy_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "batch/runner.h"
#include "platform/files/files.h"
#include "web/proxy_text.h"

namespace lexomir {

std::optional<std::vector<Text>> read_proxies(const CliOptions& options, std::string& error) {
  std::vector<std::string> given = options.proxies;
  for (const std::string& file : options.proxy_files) {
    errno = 0;
    std::ifstream stream(platform::system_path(file), std::ios::binary);
    if (!stream) {
      error = "cannot read '" + file + "'" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
      return std::nullopt;
    }
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == '#') continue;
      const std::string proxy = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
      // A list with a mistake in it would quietly lose a proxy, or hand a piece of text to every page.
      if (const std::optional<std::string> fault = proxy_fault(proxy)) {
        error = file + ":" + std::to_string(number) + ": '" + shown_proxy(proxy) +
                "' is no proxy: " + *fault +
                " (expected HOST:PORT, [IPv6]:PORT, optionally USER:PASSWORD@ in front)";
        return std::nullopt;
      }
      given.push_back(proxy);
    }
  }
  std::vector<Text> proxies;
  for (const std::string& proxy : given) {
    const std::optional<Text> gbk = question_to_gbk(proxy, options.encoding);
    if (!gbk) {
      error = std::string("the proxy is not valid ") +
              (options.encoding == TerminalEncoding::kGbk ? "GBK" : "UTF-8");
      return std::nullopt;
    }
    proxies.push_back(*gbk);
  }
  return proxies;
}

}  // namespace lexomir
