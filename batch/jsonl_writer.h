#pragma once
#include "batch/answer_writer.h"

namespace lexomir {

// JSON Lines: one object per question, always UTF-8. The README describes every field.
class JsonLinesWriter final : public AnswerWriter {
 public:
  // keywords: target keywords; each answer then says how its question's cut treats those it holds.
  explicit JsonLinesWriter(TextArray keywords = {}) : keywords_(std::move(keywords)) {}
  std::string record(const Answer& answer) const override;
  std::string identity(const Answer& answer) const override;
  std::string renumbered(std::string_view record, std::size_t index) const override;

 private:
  TextArray keywords_;
};

}  // namespace lexomir
