#include "cli/proxy_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch/proxy_list.h"
#include "batch/runner.h"
#include "platform/files/files.h"
#include "web/proxy_text.h"

namespace lexomir {

namespace {

const char* encoding_name(TerminalEncoding encoding) {
  return encoding == TerminalEncoding::kGbk ? "GBK" : "UTF-8";
}

// The 1-based line of a file's text that holds proxy, for a message.
int line_of(const std::string& content, const std::string& proxy) {
  const std::size_t at = content.find(proxy);
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The proxies of one file, appended to given; false with error set when the file cannot be read, holds a
// line that is no proxy, or holds no proxy at all.
bool read_proxy_file(const std::string& file, TerminalEncoding encoding, std::vector<Text>& given,
                     std::string& error) {
  errno = 0;
  std::ifstream stream(platform::system_path(file), std::ios::binary);
  if (!stream) {
    error = "cannot read '" + file + "'" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  if (stream.bad()) {
    error = "cannot read '" + file + "'";
    return false;
  }
  const std::string content = bytes.str();
  ProxyListFault fault;
  const std::optional<std::vector<std::string>> listed = split_proxy_list(content, fault);
  if (!listed) {
    error = file + ":" + std::to_string(fault.line) + ": '" + fault.shown + "' is no proxy: " + fault.fault +
            " (expected " + kProxyForm + ")";
    return false;
  }
  for (const std::string& proxy : *listed) {
    const std::optional<Text> gbk = question_to_gbk(proxy, encoding);
    if (!gbk) {
      error = file + ":" + std::to_string(line_of(content, proxy)) + ": the proxy is not valid " +
              encoding_name(encoding);
      return false;
    }
    given.push_back(*gbk);
  }
  // A list that names no proxy would connect directly, from the address the proxies were meant to hide.
  if (listed->empty()) {
    error = "'" + file + "' holds no proxy (every line is blank or a comment): give HOST:PORT on a line";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<Text>> read_proxies(const CliOptions& options, std::string& error) {
  std::vector<Text> proxies;
  for (const std::string& proxy : options.proxies) {
    const std::optional<Text> gbk = question_to_gbk(proxy, options.encoding);
    if (!gbk) {
      error = std::string("the proxy is not valid ") + encoding_name(options.encoding);
      return std::nullopt;
    }
    proxies.push_back(*gbk);
  }
  for (const std::string& file : options.proxy_files) {
    if (!read_proxy_file(file, options.encoding, proxies, error)) return std::nullopt;
  }
  return proxies;
}

}  // namespace lexomir
