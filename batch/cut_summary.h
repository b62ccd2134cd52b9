#pragma once
// What the cuts say across a batch: for each target keyword, in how many titles the engine kept it whole
// or cut it apart; for each word, how many titles it came in and how. Both windows and lexomir-cli read it;
// it only reads the answers and never changes a title's words.
#include <cstddef>
#include <limits>
#include <unordered_map>
#include <vector>

#include "batch/batch_options.h"
#include "batch/fragments.h"
#include "batch/keyword_check.h"
#include "text/text.h"

namespace lexomir {

// One answered title, as the summary reads it.
struct TitleCut {
  std::size_t index = 0;  // 1-based place of the title in the batch
  Text title;             // GBK
  BatchMethod method = BatchMethod::kHighlight;
  std::vector<Fragment> fragments;  // the highlight method's fragments, distinct, with count and tier
  TextArray words;                  // the result words, without their "；"
};

// A keyword's title, with how the engine treated it there.
struct KeywordTitle {
  std::size_t index = 0;
  AnsweredKeyword check;
};

struct KeywordTally {
  Text keyword;
  bool weak = false;  // one character
  int titles = 0;     // answered titles that hold it
  int whole = 0;
  int cut_apart = 0;
  int not_highlighted = 0;
  int no_cut = 0;  // titles asked with the question-keyword method
  std::vector<KeywordTitle> in_titles;
};

struct WordTally {
  Text word;
  int titles = 0;  // titles it came in
  // Times highlighted across the batch, plus once for each question-keyword title it was a word of.
  int total = 0;
  int whole = 0;  // titles in which it was highlighted as the whole title, a part of it, or an expansion
  int part = 0;
  int expansion = 0;
  int keyword_words = 0;                   // question-keyword titles of which it was a result word
  std::vector<std::size_t> title_indexes;  // in the order the titles were added
  std::size_t first_title = 0;             // the smallest of them
};

class CutSummary {
 public:
  explicit CutSummary(TextArray keywords = {});

  // A title that was answered (ok or no results); what it says is counted.
  void add(const TitleCut& title);
  // A title that was not answered (failed, blocked, partial, skipped): said, never counted as no words.
  void add_unanswered() { ++unanswered_; }

  int answered() const { return answered_; }
  int unanswered() const { return unanswered_; }
  const std::vector<KeywordTally>& keywords() const { return keywords_; }
  std::size_t distinct_words() const { return words_.size(); }
  // The text of an answered title, by its index; empty for one not added.
  const Text& title(std::size_t index) const;

  // The words, most titles first (then most times, then the one met in the earliest title, then the first
  // added; so a window that adds titles as their answers come ranks ties as a file read in order does), at
  // most `most` of them; with a filter, only the words that hold it (GBK bytes, case kept).
  std::vector<WordTally> top_words(std::size_t most = std::numeric_limits<std::size_t>::max(),
                                   const Text& containing = {}) const;

 private:
  WordTally& word(const Text& text);

  TextArray keyword_texts_;
  std::vector<KeywordTally> keywords_;
  std::vector<WordTally> words_;  // in order of first appearance
  std::unordered_map<Text, std::size_t> word_places_;
  std::unordered_map<std::size_t, Text> titles_;
  int answered_ = 0;
  int unanswered_ = 0;
};

}  // namespace lexomir
