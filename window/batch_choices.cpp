/*
 * Turns the batch window's settings to and from text. proxies_of puts each proxy of the box on its
 * own line, lets split_proxy_list judge them and converts the accepted ones to GBK. choices_record
 * and choices_from_record write the four settings as one line of JSON and read it back, refusing
 * any record the boxes could not hold.
 */
#include "window/batch_choices.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "batch/proxy_list.h"
#include "text/codepage.h"

namespace lexomir::ui {
namespace {

// The separators a user types between proxies on one line: blanks, commas and semicolons, the full-width
// ones of a Chinese input method included. Each becomes the line break of a proxy list.
std::string one_a_line(const std::string& typed) {
  // Matched byte for byte against the UTF-8 at the current position, so a separator of several
  // bytes is taken whole.
  static const char* const kWide[] = {"\xE3\x80\x80", "\xEF\xBC\x8C", "\xEF\xBC\x9B", "\xC2\xA0"};
  std::string lines;
  for (std::size_t i = 0; i < typed.size();) {
    const char c = typed[i];
    // Each separator becomes its own line break, so runs of them leave empty lines: "a:1, b:2"
    // becomes "a:1", two line breaks, "b:2", and what empty lines mean is left to
    // split_proxy_list.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == ',' || c == ';') {
      lines += '\n';
      ++i;
      continue;
    }
    bool wide = false;
    for (const char* separator : kWide) {
      const std::string_view mark(separator);
      if (typed.compare(i, mark.size(), mark) == 0) {
        lines += '\n';
        i += mark.size();
        wide = true;
        break;
      }
    }
    if (!wide) lines += typed[i++];
  }
  return lines;
}

}  // namespace

std::string method_caption(BatchMethod method) {
  // Every method other than kHighlight is named as the keywords method.
  return method == BatchMethod::kHighlight ? "百度搜索分词" : "百度知道分词";
}

std::optional<std::vector<Text>> proxies_of(const std::string& typed, std::string& problem) {
  ProxyListFault fault;
  const std::optional<std::vector<std::string>> proxies = split_proxy_list(one_a_line(typed), fault);
  if (!proxies) {
    problem = "代理“" + fault.shown + "”写得不对：" + fault.fault + "（应为 IP地址:端口号）";
    return std::nullopt;
  }
  std::vector<Text> gbk;
  for (const std::string& proxy : *proxies) gbk.push_back(utf8_to_gbk(proxy));
  return gbk;
}

std::string choices_record(const BatchChoices& choices) {
  const nlohmann::ordered_json record = {
      {"method", choices.method == BatchMethod::kHighlight ? "highlight" : "keywords"},
      {"proxies", choices.proxies},
      {"delay", choices.delay_seconds},
      {"jobs", choices.jobs},
  };
  // Compact, on one line, with members in the order written; bytes in proxies that are not valid
  // UTF-8 are replaced instead of making dump throw.
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<BatchChoices> choices_from_record(const std::string& text) {
  // With exceptions off, text that is not JSON parses to a discarded value, which is no object and
  // so gives nothing.
  const auto record = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!record.is_object()) return std::nullopt;
  const auto member = [&](const char* name) {
    const auto it = record.find(name);
    // An absent member comes back as JSON null, which fails every type check below.
    return it == record.end() ? nlohmann::json() : *it;
  };
  const auto method = member("method");
  const auto proxies = member("proxies");
  const auto delay = member("delay");
  const auto jobs = member("jobs");
  if (!method.is_string() || !proxies.is_string() || !delay.is_number() || !jobs.is_number_integer()) {
    return std::nullopt;
  }
  BatchChoices choices;
  const std::string name = method.get<std::string>();
  if (name != "highlight" && name != "keywords") return std::nullopt;
  choices.method = name == "highlight" ? BatchMethod::kHighlight : BatchMethod::kKeywords;
  choices.proxies = proxies.get<std::string>();
  // Within what the boxes take, so that a file edited by hand cannot set a pace the window would not.
  const double seconds = delay.get<double>();
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 600) return std::nullopt;
  choices.delay_seconds = seconds;
  // jobs must be a JSON integer while delay may be any number, so a delay of 1.5 is kept but 1.5
  // jobs is refused.
  const auto at_once = jobs.get<long long>();
  if (at_once < 1 || at_once > kMaxJobs) return std::nullopt;
  choices.jobs = static_cast<int>(at_once);
  return choices;
}

}  // namespace lexomir::ui
