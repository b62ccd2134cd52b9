#include "batch/fragments.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_map>

#include "batch/encoding.h"

namespace lexomir {

const char* tier_name(FragmentTier tier) {
  switch (tier) {
    case FragmentTier::kWhole:
      return "whole";
    case FragmentTier::kPart:
      return "part";
    case FragmentTier::kExpansion:
      return "expansion";
  }
  return "expansion";
}

namespace {

// The length of a character reference ("&quot;", "&#34;") that starts at i, or 0.
int32_t reference_length(const icu::UnicodeString& text, int32_t i) {
  constexpr int32_t kLongestName = 32;
  if (text.charAt(i) != u'&') return 0;
  for (int32_t j = i + 1; j < text.length() && j - i <= kLongestName; ++j) {
    const char16_t c = text.charAt(j);
    if (c == u';') return j > i + 1 ? j - i + 1 : 0;
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#'))
      return 0;
  }
  return 0;
}

// The characters that carry meaning, case folded: blanks, punctuation and symbols go, so that "什么是股票?"
// and "什么是股票" are the same question. The page escapes the quotes and brackets it highlights, and such a
// reference goes as the symbol it stands for would.
std::u32string meaningful(const Text& gbk) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(gbk_to_utf8(gbk));
  std::u32string out;
  for (int32_t i = 0; i < text.length();) {
    if (const int32_t skip = reference_length(text, i)) {
      i += skip;
      continue;
    }
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    if (u_isUWhiteSpace(c) || u_ispunct(c) || u_charType(c) == U_MATH_SYMBOL ||
        u_charType(c) == U_CURRENCY_SYMBOL || u_charType(c) == U_MODIFIER_SYMBOL ||
        u_charType(c) == U_OTHER_SYMBOL || u_charType(c) == U_CONTROL_CHAR ||
        u_charType(c) == U_FORMAT_CHAR) {
      continue;
    }
    out.push_back(static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
  }
  return out;
}

}  // namespace

FragmentPicture picture_fragments(const Text& question, const TextArray& fragments) {
  FragmentPicture picture;
  std::unordered_map<Text, std::size_t> seen;
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    auto [it, fresh] = seen.emplace(fragments[i], picture.fragments.size());
    if (fresh)
      picture.fragments.push_back({fragments[i], 0, static_cast<int>(i + 1), FragmentTier::kExpansion});
    ++picture.fragments[it->second].count;
  }

  const std::u32string whole = meaningful(question);
  std::vector<bool> covered(whole.size(), false);
  for (Fragment& fragment : picture.fragments) {
    const std::u32string text = meaningful(fragment.text);
    if (!whole.empty() && text == whole) {
      fragment.tier = FragmentTier::kWhole;
      continue;  // the whole question says nothing of how the engine cuts it
    }
    if (whole.find(text) == std::u32string::npos) continue;
    fragment.tier = FragmentTier::kPart;
    if (text.empty()) continue;
    for (std::size_t at = whole.find(text); at != std::u32string::npos; at = whole.find(text, at + 1)) {
      std::fill(covered.begin() + static_cast<std::ptrdiff_t>(at),
                covered.begin() + static_cast<std::ptrdiff_t>(at + text.size()), true);
    }
  }
  if (!whole.empty()) {
    picture.coverage = static_cast<double>(std::count(covered.begin(), covered.end(), true)) /
                       static_cast<double>(whole.size());
  }
  return picture;
}

}  // namespace lexomir
