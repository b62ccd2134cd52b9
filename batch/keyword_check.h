#pragma once
// How the search engine treated a keyword the user writes for: kept whole, cut apart, or not highlighted at
// all. Read from a title's highlighted fragments, never from its result words, which hide a piece once a
// longer word holds it. Keywords, titles and fragments are compared as the methods compare: GBK bytes, case
// kept, a match only at a character's start, character references as the page wrote them.
#include <vector>

#include "batch/answer.h"
#include "batch/fragments.h"
#include "text/text.h"

namespace lexomir {

enum class KeywordVerdict {
  kWhole,           // one fragment holds the whole keyword
  kCutApart,        // the keyword runs across two or more fragments, or a fragment holds only part of it
  kNotHighlighted,  // the title holds it, but no fragment touches it
};

struct KeywordPiece {
  Text text;
  bool highlighted = true;  // false: a stretch of the keyword that no fragment covers
};

struct KeywordCut {
  Text keyword;
  KeywordVerdict verdict = KeywordVerdict::kNotHighlighted;
  // The keyword as the fragments cut it, in order, for kCutApart; the keyword alone otherwise.
  std::vector<KeywordPiece> pieces;
};

const char* keyword_verdict_name(KeywordVerdict verdict);  // "whole", "cut", "not_highlighted"

// Whether text holds sought where one of its characters starts: GBK bytes, case kept, so that a second
// byte and the next first byte never make a match.
bool text_holds(const Text& text, const Text& sought);

// A keyword of one character says little: it sits inside most fragments that hold it.
bool keyword_is_weak(const Text& keyword);

// The keywords the title holds, in the order given, each with how the fragments (distinct or not) treat
// it; keywords the title does not hold, and empty ones, are left out.
std::vector<KeywordCut> check_keywords(const Text& title, const std::vector<Fragment>& fragments,
                                       const TextArray& keywords);

// A target keyword as one answer holds it. The question-keyword method has no cut to read: such an answer
// only says that its question holds the keyword.
struct AnsweredKeyword {
  bool has_cut = true;
  KeywordCut cut;
};

// The target keywords the answer's question holds, checked against its highlighted fragments.
std::vector<AnsweredKeyword> check_answer_keywords(const Answer& answer, const TextArray& keywords);

// How a keyword fared, as a person reads it (GBK): "整词", "被切开：二手 | 房源", "未命中",
// "无切分（百度知道分词）".
Text keyword_check_caption(const AnsweredKeyword& checked);

// "减肥 | 食谱"; a stretch no fragment covers stands in brackets: "减肥 | （食谱）". GBK.
Text pieces_text(const std::vector<KeywordPiece>& pieces);

// One keyword per line, as typed, pasted or read from a file (GBK): blanks trimmed, blank lines and
// repeats dropped, order kept.
TextArray keyword_list(const Text& lines);

}  // namespace lexomir
