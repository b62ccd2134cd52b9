#pragma once
// The loop over a batch's questions: asking (with retries and a pause between questions), several at once
// with -j, answers written in input order, --resume, the proxies in turn, the tally behind the exit status.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/answer_writer.h"
#include "cli/options.h"
#include "cli/progress_bar.h"
#include "cli/proxy_pool.h"
#include "cli/question_source.h"

namespace lexomir {

// How the questions of one batch ended, for the summary and the exit status.
struct Tally {
  int ok = 0;
  int no_results = 0;
  int blocked = 0;
  int failed = 0;
  int unreadable = 0;
  int skipped = 0;
  int kept = 0;  // answered in an earlier run (--resume)
  int blocked_in_a_row = 0;

  void count(const Answer& answer);
  int asked() const { return ok + no_results + blocked + failed; }
  int exit_status() const;
  std::string summary() const;
};

struct BatchSettings {
  const CliOptions& options;
  std::ostream& err;
  ProgressBar& progress;
  ProxyPool& proxies;
  const AnswerWriter& writer;
  // --resume: questions (by writer key) answered for good in the output file already.
  const std::vector<StoredAnswer>* stored = nullptr;
};

struct BatchOutcome {
  Tally tally;
  bool output_lost = false;
  std::string stopped;  // why the batch stopped before its end, and where to resume; empty when it did not
  // With --resume: every answer written, in input order, by writer key and record, for rewriting the file.
  std::vector<std::pair<std::string, std::string>> written;
};

// Writes each answer's record to out as soon as it and every answer before it are there.
BatchOutcome run_batch(const BatchSettings& settings, QuestionSource& source, std::ostream& out);

// The question as the core wants it, or nothing when it is not valid in the chosen encoding.
std::optional<Text> question_to_gbk(const std::string& input, TerminalEncoding encoding);

}  // namespace lexomir
