#pragma once
// One writer per output format, each turning an answer into the bytes of its record, so that a batch can
// write, append and rewrite a file of answers the same way.
#include <memory>
#include <string>
#include <vector>

#include "batch/answer.h"
#include "batch/batch_options.h"

namespace lexomir {

class AnswerWriter {
 public:
  virtual ~AnswerWriter() = default;
  // What a new file begins with (a byte-order mark, a header row); empty for most formats.
  virtual std::string head() const { return {}; }
  // One answer, ending in a line break.
  virtual std::string record(const Answer& answer) const = 0;
  // What names the answer's question in its record, for finding it again on --resume.
  virtual std::string key(const Answer& answer) const = 0;
};

std::unique_ptr<AnswerWriter> make_answer_writer(OutputFormat format, TerminalEncoding encoding);

// A record read back from a file of answers.
struct StoredAnswer {
  std::string key;
  std::string status;
  std::string text;  // its bytes, line break included
};

// The complete records of a jsonl or csv file, in order; complete_bytes is how much of content they and
// the head take, so that a record cut off by a crash can be cut away.
std::vector<StoredAnswer> read_stored_answers(OutputFormat format, const std::string& content,
                                              std::size_t& complete_bytes);

// The statuses of answers that a resumed batch does not ask again; with retry_blocked (--retry-blocked) a
// blocked answer is asked again.
bool is_final_status(const std::string& status, bool retry_blocked);

}  // namespace lexomir
