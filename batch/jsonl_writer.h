#pragma once
#include "batch/answer_writer.h"

namespace lexomir {

// JSON Lines: one object per question, always UTF-8. The README describes every field.
class JsonLinesWriter final : public AnswerWriter {
 public:
  std::string record(const Answer& answer) const override;
  std::string identity(const Answer& answer) const override;
  std::string renumbered(std::string_view record, std::size_t index) const override;
};

}  // namespace lexomir
