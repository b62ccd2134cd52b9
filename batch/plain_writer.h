#pragma once
#include "batch/answer_writer.h"

namespace lexomir {

// Today's line: the result text, every word followed by "；", control characters made visible.
class PlainWriter final : public AnswerWriter {
 public:
  // cut: the line goes on, after a tab, with every highlighted fragment as "北京(part×2)；", so that it still
  // pastes into a spreadsheet as one row of two cells.
  // keywords: the line goes on, after a tab, with how the cut treats each target keyword the question holds:
  // "二手房源:被切开(二手 | 房源)；".
  explicit PlainWriter(TerminalEncoding encoding, bool cut = false, TextArray keywords = {})
      : encoding_(encoding), cut_(cut), keywords_(std::move(keywords)) {}
  std::string record(const Answer& answer) const override;
  std::string identity(const Answer& answer) const override { return answer.input; }

 private:
  TerminalEncoding encoding_;
  bool cut_;
  TextArray keywords_;
};

}  // namespace lexomir
