/*
 * Finds where target keywords and highlighted fragments stand in a GBK title, as byte offsets on
 * character boundaries, and judges each keyword by the fragment spans that touch it.
 * check_keywords collects every fragment's spans once per title and passes them to check_one for
 * each keyword the title holds. check_one first looks for a fragment that holds the whole keyword;
 * otherwise it cuts each place with cut_by and keeps the best cut. check_answer_keywords supplies
 * the title and fragments from an Answer. The caption functions turn a result into GBK text, and
 * keyword_list reads the keywords themselves.
 */
#include "batch/keyword_check.h"

#include <algorithm>
#include <unordered_set>

#include "text/primitives.h"

namespace lexomir {

namespace {

// Byte offsets at which the text's characters start: a byte of 0x80 or more leads a two-byte character.
std::vector<bool> character_starts(const Text& text) {
  std::vector<bool> starts(text.size() + 1, false);
  for (std::size_t i = 0; i < text.size();) {
    starts[i] = true;
    // A lead byte that is the last byte counts as a one-byte character. Example: "a" followed by a
    // two-byte character gives starts at 0, 1 and 3, with 3 also marking the end.
    i += static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
  }
  starts[text.size()] = true;
  return starts;
}

// Every place, as a byte offset, where sought stands in text on a character boundary.
std::vector<std::size_t> occurrences(const Text& text, const std::vector<bool>& starts, const Text& sought) {
  std::vector<std::size_t> found;
  if (sought.empty()) return found;
  // Searching again from at + 1 finds overlapping places. A match that begins on a character's
  // second byte is dropped.
  for (std::size_t at = text.find(sought); at != Text::npos; at = text.find(sought, at + 1))
    if (starts[at]) found.push_back(at);
  return found;
}

struct Span {
  std::size_t begin;
  std::size_t end;
};

// The keyword at [begin, end) of the title, cut where the fragments that touch it begin and end: at each
// place the fragment that reaches furthest wins, as the longest unit the engine kept there.
std::vector<KeywordPiece> cut_by(const Text& title, const std::vector<Span>& spans, std::size_t begin,
                                 std::size_t end) {
  std::vector<KeywordPiece> pieces;
  std::size_t at = begin;
  // Example with the keyword at [0, 8). With spans [0, 2) and [6, 8), the piece [0, 2) is
  // highlighted; nothing covers 2, so [2, 6) runs unhighlighted to the next span's start; then [6,
  // 8) follows. With overlapping spans [0, 4) and [2, 8), the cut falls at 4.
  while (at < end) {
    std::size_t reach = at;
    std::size_t next_start = end;
    for (const Span& span : spans) {
      if (span.begin <= at && span.end > at) reach = std::max(reach, std::min(span.end, end));
      if (span.begin > at && span.begin < next_start) next_start = span.begin;
    }
    if (reach > at) {
      pieces.push_back({title.substr(at, reach - at), true});
      at = reach;
    } else {
      pieces.push_back({title.substr(at, next_start - at), false});
      at = next_start;
    }
  }
  return pieces;
}

std::size_t highlighted_bytes(const std::vector<KeywordPiece>& pieces) {
  std::size_t n = 0;
  for (const KeywordPiece& piece : pieces)
    if (piece.highlighted) n += piece.text.size();
  return n;
}

KeywordCut check_one(const Text& title, const std::vector<Span>& spans,
                     const std::vector<Fragment>& fragments, const Text& keyword,
                     const std::vector<std::size_t>& places) {
  KeywordCut cut{keyword, KeywordVerdict::kWhole, {{keyword, true}}};
  // A fragment that holds the keyword anywhere in it makes the keyword whole, whichever place in
  // the title that fragment matched.
  for (const Fragment& fragment : fragments)
    if (text_holds(fragment.text, keyword)) return cut;

  // Where the title holds it more than once, the place the engine covered most tells most.
  std::vector<KeywordPiece> best;
  for (const std::size_t place : places) {
    const std::size_t end = place + keyword.size();
    std::vector<Span> touching;
    for (const Span& span : spans)
      if (span.begin < end && span.end > place) touching.push_back(span);
    if (touching.empty()) continue;
    std::vector<KeywordPiece> pieces = cut_by(title, touching, place, end);
    // best starts empty, with zero highlighted bytes. Only strictly more highlighted bytes replace
    // it, so among equally covered places the first one wins.
    if (highlighted_bytes(pieces) > highlighted_bytes(best)) best = std::move(pieces);
  }
  // No span touches any place, so the title holds the keyword but no fragment reaches it.
  if (best.empty()) {
    cut.verdict = KeywordVerdict::kNotHighlighted;
    return cut;
  }
  cut.verdict = KeywordVerdict::kCutApart;
  cut.pieces = std::move(best);
  return cut;
}

// Tabs and line ends as well as the blanks a person types: a line of them is no keyword.
Text trimmed(Text line) {
  // Repeats the byte trim and trim_blanks until trim_blanks leaves the line unchanged. A line of
  // only spaces, tabs and carriage returns becomes empty at the byte trim.
  for (;;) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    line = first == Text::npos ? Text{} : line.substr(first, last - first + 1);
    Text blanks_gone = trim_blanks(line);
    if (blanks_gone == line) return line;
    line = std::move(blanks_gone);
  }
}

}  // namespace

bool text_holds(const Text& text, const Text& sought) {
  return !occurrences(text, character_starts(text), sought).empty();
}

const char* keyword_verdict_name(KeywordVerdict verdict) {
  switch (verdict) {
    case KeywordVerdict::kWhole:
      return "whole";
    case KeywordVerdict::kCutApart:
      return "cut";
    case KeywordVerdict::kNotHighlighted:
      return "not_highlighted";
  }
  return "not_highlighted";
}

bool keyword_is_weak(const Text& keyword) {
  if (keyword.empty()) return false;
  const bool lead = static_cast<unsigned char>(keyword[0]) >= 0x80;
  // A lone ASCII byte or a lone two-byte GBK character is weak; "ab" is not.
  return keyword.size() == (lead ? 2u : 1u);
}

std::vector<KeywordCut> check_keywords(const Text& title, const std::vector<Fragment>& fragments,
                                       const TextArray& keywords) {
  const std::vector<bool> starts = character_starts(title);
  std::vector<Span> spans;
  for (const Fragment& fragment : fragments)
    for (const std::size_t at : occurrences(title, starts, fragment.text))
      spans.push_back({at, at + fragment.text.size()});

  std::vector<KeywordCut> cuts;
  for (const Text& keyword : keywords) {
    const std::vector<std::size_t> places = occurrences(title, starts, keyword);
    if (places.empty()) continue;
    cuts.push_back(check_one(title, spans, fragments, keyword, places));
  }
  return cuts;
}

std::vector<AnsweredKeyword> check_answer_keywords(const Answer& answer, const TextArray& keywords) {
  std::vector<AnsweredKeyword> checked;
  // Skipped and unreadable answers are left out.
  if (answer.kind != AnswerKind::kAsked) return checked;
  const bool highlighted = answer.method == BatchMethod::kHighlight;
  // The keyword method has no fragments, so every keyword its question holds comes out
  // kNotHighlighted. has_cut false lets outputs say there is no cut instead.
  const std::vector<Fragment> fragments =
      highlighted ? picture_fragments(answer.question, answer.report.fragment_list).fragments
                  : std::vector<Fragment>{};
  for (KeywordCut& cut : check_keywords(answer.question, fragments, keywords))
    checked.push_back({highlighted, std::move(cut)});
  return checked;
}

Text keyword_check_caption(const AnsweredKeyword& checked) {
  // "无切分（百度知道分词）", "整词", "被切开：", "未命中" in GBK.
  if (!checked.has_cut)
    return "\xCE\xDE\xC7\xD0\xB7\xD6\xA3\xA8\xB0\xD9\xB6\xC8\xD6\xAA\xB5\xC0\xB7\xD6\xB4\xCA\xA3\xA9";
  switch (checked.cut.verdict) {
    case KeywordVerdict::kWhole:
      return "\xD5\xFB\xB4\xCA";
    case KeywordVerdict::kCutApart:
      return "\xB1\xBB\xC7\xD0\xBF\xAA\xA3\xBA" + pieces_text(checked.cut.pieces);
    case KeywordVerdict::kNotHighlighted:
      break;
  }
  return "\xCE\xB4\xC3\xFC\xD6\xD0";
}

Text pieces_text(const std::vector<KeywordPiece>& pieces) {
  Text out;
  for (const KeywordPiece& piece : pieces) {
    if (!out.empty()) out += " | ";
    if (piece.highlighted) {
      out += piece.text;
    } else {
      out += "\xA3\xA8" + piece.text + "\xA3\xA9";  // （ ）
    }
  }
  return out;
}

TextArray keyword_list(const Text& lines) {
  TextArray keywords;
  std::unordered_set<Text> seen;
  std::size_t at = 0;
  // Using <= lets the last line count even without a trailing newline. A final newline makes one
  // more empty line, which is dropped like any blank line.
  while (at <= lines.size()) {
    std::size_t end = lines.find('\n', at);
    if (end == Text::npos) end = lines.size();
    Text line = trimmed(lines.substr(at, end - at));
    // Repeats are compared after trimming, and the first occurrence keeps its place.
    if (!line.empty() && seen.insert(line).second) keywords.push_back(std::move(line));
    at = end + 1;
  }
  return keywords;
}

}  // namespace lexomir
