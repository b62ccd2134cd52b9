#pragma once
// The file of answers behind -o, one owner for the run: locked so that no second process writes it, read
// back whole on --resume (a file it cannot read as its own is refused and left as it is), each new record
// appended whole as it comes, and at the end of a resumed run rewritten in input order, one record per
// input line each naming its line now, through a file created beside it and renamed over it.
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/answer_reader.h"
#include "batch/answer_writer.h"
#include "batch/output_lock.h"
#include "batch/runner.h"

namespace lexomir {

class AnswerStore final : public AnswerSink {
 public:
  enum class Opened {
    kOk,
    kBusy,     // another process holds the file
    kRefused,  // --resume and a file that cannot be read whole as answers of this kind
    kFailed,   // the file could not be opened, read or mended
  };

  AnswerStore(std::string path, const BatchOptions& options, const AnswerWriter& writer, bool resume)
      : path_(std::move(path)), options_(options), writer_(writer), resume_(resume) {}

  // Takes the file for the run; error says why not.
  Opened open(std::string& error);
  // Appends to a file its owner holds already (a window's kept batch, under its OutputClaim), as it stands:
  // no lock taken, nothing read. False, with error, when it cannot be opened.
  bool open_held(std::string& error);
  // With --resume, the records the file held.
  const std::vector<StoredAnswer>* stored() const { return stored_ ? &stored_->answers : nullptr; }

  bool put(const AnswerOut& out) override;

  // With --resume: the answers in input order, the latest of each line, each numbered by its line now.
  // whole_input: the batch went through its whole input, so a record of no line of it is of a line taken
  // out and goes; otherwise such records are of lines not reached yet, and stay, after the others. False,
  // with error, when the file could not be replaced; it then keeps every record appended.
  bool finish(bool whole_input, std::string& error);

 private:
  std::string path_;
  const BatchOptions& options_;
  const AnswerWriter& writer_;
  bool resume_;
  std::unique_ptr<OutputLock> lock_;
  std::ofstream file_;
  std::optional<StoredFile> stored_;
  std::vector<std::pair<std::string, std::string>> written_;  // by key, in input order
};

}  // namespace lexomir
