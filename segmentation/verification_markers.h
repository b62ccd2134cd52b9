#pragma once
// The signs by which the question service shows a person check in place of results. One table, so that
// when the service changes its wording there is one place to follow it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexomir {

// Words that, in the host or path of a redirect's Location, mean the service sent the user to a check.
extern const std::vector<std::string_view> kVerificationLocationMarkers;
// Texts that, anywhere in a page's title or body, mean the page is a check and not an answer. Each is
// looked for in GBK and in UTF-8, since the check pages come in either.
extern const std::vector<std::string_view> kVerificationPageMarkers;

// The first Location that leads to a check, if any.
std::optional<std::string> verification_redirect(const std::vector<std::string>& locations);
bool is_verification_page(std::string_view page);

}  // namespace lexomir
