/*
 * Spots a person check in two ways: each redirect Location is cut to its host and path, lowered,
 * and searched for the location words, while a page's bytes are searched as they are for the check
 * texts.
 */
#include "segmentation/verification_markers.h"

#include <algorithm>

namespace lexomir {

const std::vector<std::string_view> kVerificationLocationMarkers = {"wappass", "captcha", "antispider",
                                                                    "verify"};

// 百度安全验证, 安全验证, 请输入验证码, each in GBK and in UTF-8.
const std::vector<std::string_view> kVerificationPageMarkers = {
    "\xB0\xD9\xB6\xC8\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4",
    "\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4",
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD1\xE9\xD6\xA4\xC2\xEB",
    "\xE7\x99\xBE\xE5\xBA\xA6\xE5\xAE\x89\xE5\x85\xA8\xE9\xAA\x8C\xE8\xAF\x81",
    "\xE5\xAE\x89\xE5\x85\xA8\xE9\xAA\x8C\xE8\xAF\x81",
    "\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5\xE9\xAA\x8C\xE8\xAF\x81\xE7\xA0\x81",
};

namespace {

// Only A to Z change, so the high bytes of GBK or UTF-8 text pass through untouched.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// "http://wappass.baidu.com/static/captcha?x=1" -> "wappass.baidu.com/static/captcha": the query may
// echo anything, the question included, so it is not looked at.
std::string_view host_and_path(std::string_view location) {
  // With no scheme the text is kept whole; with no query or fragment, substr keeps everything
  // after the scheme.
  const std::size_t scheme = location.find("://");
  if (scheme != std::string_view::npos) location.remove_prefix(scheme + 3);
  return location.substr(0, location.find_first_of("?#"));
}

}  // namespace

std::optional<std::string> verification_redirect(const std::vector<std::string>& locations) {
  for (const std::string& location : locations) {
    const std::string where = lower_ascii(host_and_path(location));
    for (std::string_view marker : kVerificationLocationMarkers) {
      // The Location is returned as received, not in its lowered form.
      if (where.find(marker) != std::string::npos) return location;
    }
  }
  return std::nullopt;
}

// Case counts here, and a single marker anywhere is enough; an empty page matches none.
bool is_verification_page(std::string_view page) {
  return std::any_of(kVerificationPageMarkers.begin(), kVerificationPageMarkers.end(),
                     [&](std::string_view marker) { return page.find(marker) != std::string_view::npos; });
}

}  // namespace lexomir
