#pragma once
#include "batch/answer_writer.h"

namespace lexomir {

// Today's line: the result text, every word followed by "；", control characters made visible.
class PlainWriter final : public AnswerWriter {
 public:
  explicit PlainWriter(TerminalEncoding encoding) : encoding_(encoding) {}
  std::string record(const Answer& answer) const override;
  std::string identity(const Answer& answer) const override { return answer.input; }

 private:
  TerminalEncoding encoding_;
};

}  // namespace lexomir
