#include "batch/plain_writer.h"

#include "batch/fragments.h"
#include "batch/keyword_check.h"
#include "batch/terminal_text.h"

namespace lexomir {

std::string PlainWriter::record(const Answer& answer) const {
  if (answer.kind != AnswerKind::kAsked) return "\n";
  // One line per question, so a line break inside a word would break the pairing with the input; with the
  // cut, a tab would break the pairing of the two cells.
  auto one_line = [&](Text text) {
    for (char& c : text) {
      if (c == '\n' || c == '\r' || ((cut_ || !keywords_.empty()) && c == '\t')) c = ' ';
    }
    return text;
  };
  Text line = one_line(answer.result);
  if (cut_ && answer.method == BatchMethod::kHighlight) {
    line += '\t';
    for (const Fragment& fragment :
         picture_fragments(answer.question, answer.report.fragment_list).fragments) {
      // "×" and "；" in GBK.
      line += one_line(fragment.text) + "(" + tier_name(fragment.tier) + "\xA1\xC1" +
              std::to_string(fragment.count) + ")\xA3\xBB";
    }
  }
  if (!keywords_.empty()) {
    line += '\t';
    for (const AnsweredKeyword& checked : check_answer_keywords(answer, keywords_))
      line += one_line(checked.cut.keyword) + ":" + one_line(keyword_check_caption(checked)) + "\xA3\xBB";
  }
  const std::string shown = encoding_ == TerminalEncoding::kGbk ? line : gbk_to_utf8(line);
  return escape_controls(shown, encoding_) + "\n";
}

}  // namespace lexomir
