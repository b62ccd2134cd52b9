#include "batch/fragments.h"

#include <algorithm>
#include <unordered_map>

#include "platform/codepage/character_table.h"
#include "platform/codepage/codepage.h"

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
std::size_t reference_length(const platform::WideChars& text, std::size_t i) {
  constexpr std::size_t kLongestName = 32;
  if (text[i] != u'&') return 0;
  for (std::size_t j = i + 1; j < text.size() && j - i <= kLongestName; ++j) {
    const char16_t c = text[j];
    if (c == u';') return j > i + 1 ? j - i + 1 : 0;
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#'))
      return 0;
  }
  return 0;
}

// The characters that carry meaning, case folded: blanks, punctuation and symbols go, so that "什么是股票?"
// and "什么是股票" are the same question. The page escapes the quotes and brackets it highlights, and such a
// reference goes as the symbol it stands for would.
std::u16string meaningful(const Text& gbk) {
  const platform::WideChars wide = platform::multibyte_to_wide(platform::kGbk, gbk);
  std::u16string out;
  for (std::size_t i = 0; i < wide.size();) {
    if (const std::size_t skip = reference_length(wide, i)) {
      i += skip;
      continue;
    }
    if (const char16_t folded = platform::meaningful_folded(wide[i])) out.push_back(folded);
    ++i;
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

  const std::u16string whole = meaningful(question);
  std::vector<bool> covered(whole.size(), false);
  for (Fragment& fragment : picture.fragments) {
    const std::u16string text = meaningful(fragment.text);
    if (!whole.empty() && text == whole) {
      fragment.tier = FragmentTier::kWhole;
      continue;  // the whole question says nothing of how the engine cuts it
    }
    if (whole.find(text) == std::u16string::npos) continue;
    fragment.tier = FragmentTier::kPart;
    if (text.empty()) continue;
    for (std::size_t at = whole.find(text); at != std::u16string::npos; at = whole.find(text, at + 1)) {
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
