#include "cli/proxy_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "batch/runner.h"
#include "platform/files/files.h"
#include "web/proxy_text.h"

namespace lexomir {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

const char* encoding_name(TerminalEncoding encoding) {
  return encoding == TerminalEncoding::kGbk ? "GBK" : "UTF-8";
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
  std::size_t found = 0;
  std::string line;
  for (int number = 1; std::getline(stream, line); ++number) {
    // Notepad saves UTF-8 with a byte-order mark in front: it belongs to the file, not to the first proxy.
    if (number == 1 && line.rfind(kUtf8Bom, 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string proxy = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
    const std::string where = file + ":" + std::to_string(number) + ": ";
    // A list with a mistake in it would quietly lose a proxy, or hand a piece of text to every page.
    if (const std::optional<std::string> fault = proxy_fault(proxy)) {
      error = where + "'" + shown_proxy(proxy) + "' is no proxy: " + *fault +
              " (expected HOST:PORT, [IPv6]:PORT, optionally USER:PASSWORD@ in front)";
      return false;
    }
    const std::optional<Text> gbk = question_to_gbk(proxy, encoding);
    if (!gbk) {
      error = where + "the proxy is not valid " + std::string(encoding_name(encoding));
      return false;
    }
    given.push_back(*gbk);
    ++found;
  }
  if (stream.bad()) {
    error = "cannot read '" + file + "'";
    return false;
  }
  // A list that names no proxy would connect directly, from the address the proxies were meant to hide.
  if (found == 0) {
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
