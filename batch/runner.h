#pragma once
// The loop over a batch's questions: asking (with retries and a pause between questions), several at once
// with jobs, answers handed on in input order, --resume, the proxies in turn, the tally behind the exit
// status. It speaks to its front end only through the sink and the reporter below, so that the terminal
// tool and a window can both run it.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "batch/answer_reader.h"
#include "batch/answer_writer.h"
#include "batch/batch_options.h"
#include "batch/batch_stop.h"
#include "batch/proxy_pool.h"
#include "batch/question_source.h"

namespace lexomir {

// How the questions of one batch ended, for the summary and the exit status.
struct Tally {
  int ok = 0;
  int no_results = 0;
  int blocked = 0;
  int failed = 0;
  int partial = 0;  // words, but some question pages failed
  int unreadable = 0;
  int skipped = 0;
  int kept = 0;  // answered in an earlier run (--resume)
  int blocked_in_a_row = 0;
  int unreachable_in_a_row = 0;

  void count(const Answer& answer);
  int asked() const { return ok + no_results + blocked + failed + partial; }
  int exit_status() const;
  std::string summary() const;
};

// One answer on its way out.
struct AnswerOut {
  const Answer* answer = nullptr;  // none when an earlier run's record stands for the question (--resume)
  const std::string& key;          // what matches it to its input line: see answer_key
  const std::string& record;       // its bytes in the output format
};

// Where the answers go, one at a time and in input order, from the thread that runs the batch.
class AnswerSink {
 public:
  virtual ~AnswerSink() = default;
  // False when the answer could not be kept (the output is lost): the batch stops.
  virtual bool put(const AnswerOut& out) = 0;
};

// What the user is told while the batch runs. Called from any worker, at the same time.
class BatchReporter {
 public:
  virtual ~BatchReporter() = default;
  // One line: a question that failed, was skipped or could not be read, a proxy set aside.
  virtual void message(const std::string& line) = 0;
  // A proxy that failed too often is not used again in this batch; line says so. A front end that shows only
  // what concerns the whole batch tells this one apart without reading lines; proxy is the proxy as it may be
  // shown (UTF-8, never its password), for a front end that says it in its own words.
  virtual void proxy_set_aside(const std::string& /*proxy*/, const std::string& line) { message(line); }
  virtual void question_started(std::size_t /*number*/) {}
  virtual void links(int /*done*/, int /*total*/) {}
  virtual void question_done() {}
};

struct BatchSettings {
  const BatchOptions& options;
  BatchReporter& reporter;
  ProxyPool& proxies;
  const AnswerWriter& writer;
  // --resume: the records of the output file; the lines they answered for good are not asked again.
  const std::vector<StoredAnswer>* stored = nullptr;
  // Asked for from another thread, it ends the batch early; none when nothing can stop it.
  BatchStop* stop = nullptr;
};

// Why a batch ended before its end, for a front end to tell its user its own way.
enum class BatchStopCause {
  kNone,
  kBlocked,       // the service blocked several questions in a row
  kUnreachable,   // several questions in a row reached nothing
  kProxiesAside,  // every proxy was set aside
  kRequested,     // settings.stop was asked to
};

struct BatchOutcome {
  Tally tally;
  bool output_lost = false;
  std::string stopped;  // why the batch stopped before its end, and where to resume; empty when it did not
  bool stop_requested = false;                   // it stopped because settings.stop was asked to
  BatchStopCause cause = BatchStopCause::kNone;  // kNone also when the output was lost
};

// Hands each answer to sink as soon as it and every answer before it are there.
BatchOutcome run_batch(const BatchSettings& settings, QuestionSource& source, AnswerSink& sink);

// The question as the core wants it, or nothing when it is not valid in the chosen encoding.
std::optional<Text> question_to_gbk(const std::string& input, TerminalEncoding encoding);

}  // namespace lexomir
