#pragma once
// One question's answer on its way from the batch to a writer.
#include <string>

#include "batch/batch_options.h"
#include "segmentation/run_report.h"
#include "text/text.h"

namespace lexomir {

enum class AnswerKind {
  kAsked,
  kSkipped,     // blank: nothing to ask
  kUnreadable,  // not text in the chosen encoding
};

struct Answer {
  std::size_t index = 0;  // 1-based place of its question among all the batch's questions
  std::string where;      // "TEXT 2", "line 5", "titles.txt:7": where the question came from, for messages
  AnswerKind kind = AnswerKind::kAsked;
  std::string input;  // the question as read, in the terminal's encoding
  Text question;      // GBK
  std::string note;   // why it was skipped or could not be read
  BatchMethod method = BatchMethod::kKeywords;
  RunReport report;
  Text result;      // the result text the run left
  TextArray words;  // the words appended, without their "；"
};

}  // namespace lexomir
