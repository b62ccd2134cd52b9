#pragma once
// One writer per output format, each turning an answer into the bytes of its record, so that a batch can
// write, append and rewrite a file of answers the same way.
#include <memory>
#include <string>
#include <string_view>

#include "batch/answer.h"
#include "batch/batch_options.h"

namespace lexomir {

// What stands for the question of a line that is not text: the records of such lines name no question.
inline constexpr std::string_view kUnreadableIdentity = "\x01";

class AnswerWriter {
 public:
  virtual ~AnswerWriter() = default;
  // What a new file begins with (a byte-order mark, a header row); empty for most formats.
  virtual std::string head() const { return {}; }
  // One answer, ending in a line break.
  virtual std::string record(const Answer& answer) const = 0;
  // The question as its record holds it (kUnreadableIdentity for a line that is not text), for finding the
  // record again on --resume.
  virtual std::string identity(const Answer& answer) const = 0;
  // A record this writer wrote, naming another place in the input: an earlier run's answer kept for a line
  // that has moved since.
  virtual std::string renumbered(std::string_view record, std::size_t /*index*/) const {
    return std::string(record);
  }
};

// keywords: target keywords whose check each answer carries (jsonl and plain).
std::unique_ptr<AnswerWriter> make_answer_writer(OutputFormat format, TerminalEncoding encoding,
                                                 bool cut = false, const TextArray& keywords = {});

std::string_view method_name(BatchMethod method);
std::string_view format_name(OutputFormat format);

}  // namespace lexomir
