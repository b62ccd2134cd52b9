#pragma once
// The full picture of a highlight run. The result keeps the substring rule, so once the whole question is
// highlighted its parts never show; here every distinct fragment is told apart from the question.
#include <string>
#include <vector>

#include "text/text.h"

namespace lexomir {

enum class FragmentTier {
  kWhole,      // the question itself, blanks and punctuation aside
  kPart,       // a piece of the question
  kExpansion,  // text the engine matched that the question does not hold: synonyms, variants, other forms
};

struct Fragment {
  Text text;      // GBK, as highlighted
  int count = 0;  // times highlighted on the page
  int first = 0;  // 1-based rank of its first appearance among all highlights
  FragmentTier tier = FragmentTier::kExpansion;
};

struct FragmentPicture {
  std::vector<Fragment> fragments;  // distinct, in order of first appearance
  // Share of the question's characters (punctuation aside) that some part covers: how far the engine cut
  // the question into pieces of its own.
  double coverage = 0;
};

const char* tier_name(FragmentTier tier);

// question and fragments in GBK; fragments in page order, duplicates included.
FragmentPicture picture_fragments(const Text& question, const TextArray& fragments);

}  // namespace lexomir
