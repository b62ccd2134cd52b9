/*
 * Accumulates a batch's per-keyword verdicts and per-word tallies, title by title. add() first
 * runs check_keywords on the title and counts each verdict into its keyword's tally. It then
 * counts the title's highlighted fragments, or for the keyword method its result words, into word
 * tallies found through word_places_. top_words() ranks those tallies and returns copies, leaving
 * them unchanged.
 */
#include "batch/cut_summary.h"

#include <algorithm>
#include <unordered_set>

namespace lexomir {

namespace {

void note_title(WordTally& tally, std::size_t index) {
  // Keeps the smallest index even when titles arrive out of order; e.g. titles 5 then 2 leave it
  // at 2.
  if (tally.title_indexes.empty() || index < tally.first_title) tally.first_title = index;
  ++tally.titles;
  tally.title_indexes.push_back(index);
}

}  // namespace

CutSummary::CutSummary(TextArray keywords) : keyword_texts_(std::move(keywords)) {
  for (const Text& keyword : keyword_texts_) {
    KeywordTally tally;
    tally.keyword = keyword;
    tally.weak = keyword_is_weak(keyword);
    keywords_.push_back(std::move(tally));
  }
}

WordTally& CutSummary::word(const Text& text) {
  // A new word gets the next slot, so words_ keeps first-appearance order and a repeated word
  // finds its existing tally.
  auto [it, fresh] = word_places_.emplace(text, words_.size());
  if (fresh) {
    WordTally tally;
    tally.word = text;
    words_.push_back(std::move(tally));
  }
  return words_[it->second];
}

const Text& CutSummary::title(std::size_t index) const {
  static const Text kNone;
  const auto found = titles_.find(index);
  return found == titles_.end() ? kNone : found->second;
}

void CutSummary::add(const TitleCut& title) {
  ++answered_;
  // Every call adds to answered_, and a title index added again keeps its latest text.
  titles_[title.index] = title.title;
  const bool highlighted = title.method == BatchMethod::kHighlight;

  // A keyword-method title has no fragments; it is checked against none only to learn whether it holds
  // the keyword.
  const std::vector<KeywordCut> cuts =
      check_keywords(title.title, highlighted ? title.fragments : std::vector<Fragment>{}, keyword_texts_);
  for (const KeywordCut& cut : cuts) {
    auto tally = std::find_if(keywords_.begin(), keywords_.end(),
                              [&](const KeywordTally& k) { return k.keyword == cut.keyword; });
    // A cut whose keyword is not among the targets is skipped.
    if (tally == keywords_.end()) continue;
    ++tally->titles;
    // Keyword-method titles only show that the keyword is present, so they count as no_cut and are
    // recorded with false where highlighted titles record true.
    if (!highlighted) {
      ++tally->no_cut;
      tally->in_titles.push_back({title.index, {false, cut}});
      continue;
    }
    switch (cut.verdict) {
      case KeywordVerdict::kWhole:
        ++tally->whole;
        break;
      case KeywordVerdict::kCutApart:
        ++tally->cut_apart;
        break;
      case KeywordVerdict::kNotHighlighted:
        ++tally->not_highlighted;
        break;
    }
    tally->in_titles.push_back({title.index, {true, cut}});
  }

  // seen makes each word count once per title in titles, while total adds every count; e.g. a word
  // highlighted 3 times in one title adds 3 to total and 1 to titles.
  std::unordered_set<Text> seen;
  if (highlighted) {
    for (const Fragment& fragment : title.fragments) {
      // An empty highlight is no word a title could be found by.
      if (fragment.text.empty()) continue;
      WordTally& tally = word(fragment.text);
      tally.total += fragment.count;
      if (seen.insert(fragment.text).second) note_title(tally, title.index);
      switch (fragment.tier) {
        case FragmentTier::kWhole:
          ++tally.whole;
          break;
        case FragmentTier::kPart:
          ++tally.part;
          break;
        case FragmentTier::kExpansion:
          ++tally.expansion;
          break;
      }
    }
    // A highlighted title's result words are not counted; only its fragments are.
    return;
  }
  for (const Text& text : title.words) {
    if (text.empty()) continue;
    WordTally& tally = word(text);
    // Each occurrence adds one to total, while titles and keyword_words rise once per title.
    ++tally.total;
    if (seen.insert(text).second) {
      note_title(tally, title.index);
      ++tally.keyword_words;
    }
  }
}

std::vector<WordTally> CutSummary::top_words(std::size_t most, const Text& containing) const {
  std::vector<const WordTally*> chosen;
  chosen.reserve(words_.size());
  for (const WordTally& tally : words_)
    if (containing.empty() || text_holds(tally.word, containing)) chosen.push_back(&tally);
  // words_ is in order of first appearance, so its address order breaks the last ties.
  const auto before = [](const WordTally* a, const WordTally* b) {
    if (a->titles != b->titles) return a->titles > b->titles;
    if (a->total != b->total) return a->total > b->total;
    if (a->first_title != b->first_title) return a->first_title < b->first_title;
    // Pointers into words_ compare by position, so the word met first wins the last tie.
    return a < b;
  };
  const std::size_t n = std::min(most, chosen.size());
  // Only the first n are put in order; the rest are not returned.
  std::partial_sort(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(n), chosen.end(), before);
  std::vector<WordTally> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(*chosen[i]);
  return out;
}

}  // namespace lexomir
