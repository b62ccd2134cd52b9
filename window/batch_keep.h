#pragma once
// The batch the window is running, kept in the data folder as it runs, so that closing the window (or the
// program ending) mid-batch loses nothing: the titles in one file, the settings it runs with in another, and
// each answer's JSON Lines record appended to a third as it comes, numbered by its row, the way lexomir-cli's
// --resume file is written.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/output_lock.h"
#include "window/batch_choices.h"
#include "window/batch_rows.h"

namespace lexomir::ui {

struct KeptBatch {
  std::vector<std::string> titles;
  std::vector<std::optional<Answer>> answers;  // one per title; nothing where it was not answered yet
  // The settings it ran with; nothing for a batch kept by a build that did not keep them.
  std::optional<BatchChoices> choices;
  std::size_t unanswered() const;
};

class BatchKeep {
 public:
  // folder: the program's data folder.
  explicit BatchKeep(std::string folder);

  const std::string& titles_path() const { return titles_path_; }
  const std::string& answers_path() const { return answers_path_; }
  const std::string& settings_path() const { return settings_path_; }

  // The kept batch belongs to one window at a time: the first to read or write it holds it from then on
  // (copies of this object share the hold), and to any other window there is none and it cannot be written.

  // The kept batch, or nothing when there is none.
  std::optional<KeptBatch> read() const;
  // Keeps rows as the batch now stands, with the settings it runs with: their titles, and the records of
  // the answers they hold, each file replaced whole. Runs append to the answers from here, each record
  // numbered by its row (see record_for_row).
  bool write(const std::vector<BatchRow>& rows, const BatchChoices& choices, std::string& error) const;
  // The kept batch is no longer wanted.
  void forget() const;

  // An answer's record as the kept batch holds it: numbered by its row, so that it finds its row again
  // whatever else was answered before it.
  static std::string record_for_row(const std::string& record, std::size_t row);

 private:
  std::string titles_path_;
  std::string answers_path_;
  std::string settings_path_;
  std::shared_ptr<OutputClaim> claim_;
};

}  // namespace lexomir::ui
