#pragma once
// The batch the window is running, kept in the data folder as it runs, so that closing the window (or the
// program ending) mid-batch loses nothing: the titles in one file, and each answer's JSON Lines record
// appended to another as it comes, the way lexomir-cli's --resume file is written.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_model.h"
#include "batch/output_lock.h"

namespace lexomir::ui {

struct KeptBatch {
  std::vector<std::string> titles;
  std::vector<std::optional<Answer>> answers;  // one per title; nothing where it was not answered yet
  std::size_t unanswered() const;
};

class BatchKeep {
 public:
  // folder: the program's data folder.
  explicit BatchKeep(std::string folder);

  const std::string& titles_path() const { return titles_path_; }
  const std::string& answers_path() const { return answers_path_; }

  // The kept batch belongs to one window at a time: the first to read or write it holds it from then on
  // (copies of this object share the hold), and to any other window there is none and it cannot be written.

  // The kept batch, or nothing when there is none.
  std::optional<KeptBatch> read() const;
  // Keeps rows as the batch now stands: their titles, and the records of the answers they hold, each file
  // replaced whole. Runs append to the answers from here.
  bool write(const std::vector<BatchRow>& rows, std::string& error) const;
  // The kept batch is no longer wanted.
  void forget() const;

 private:
  std::string titles_path_;
  std::string answers_path_;
  std::shared_ptr<OutputClaim> claim_;
};

}  // namespace lexomir::ui
