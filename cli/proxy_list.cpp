#include "cli/proxy_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch/proxy_list.h"
#include "batch/runner.h"

namespace lexomir {

std::optional<std::vector<Text>> read_proxies(const CliOptions& options, std::string& error) {
  std::vector<std::string> given = options.proxies;
  for (const std::string& file : options.proxy_files) {
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
      error = "cannot read '" + file + "'" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
      return std::nullopt;
    }
    std::ostringstream content;
    content << stream.rdbuf();
    ProxyListFault fault;
    const std::optional<std::vector<std::string>> listed = split_proxy_list(content.str(), fault);
    if (!listed) {
      error = file + ":" + std::to_string(fault.line) + ": '" + fault.shown +
              "' is no proxy: " + fault.fault + " (expected " + kProxyForm + ")";
      return std::nullopt;
    }
    given.insert(given.end(), listed->begin(), listed->end());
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
