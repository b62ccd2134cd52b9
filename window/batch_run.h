#pragma once
// One run of the batch engine for the batch window, on a thread of its own: the titles it is given are asked
// in order, each answer is appended to the kept batch's file and handed to the window's thread, which the
// run never waits for. A run can be asked to stop: it takes no title after that, and the titles already
// asked finish, are kept and handed on. A run the window has let go of (closed) stops the same way and
// hands on nothing more; what it finishes is still kept, for the next window to go on from.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/answer.h"
#include "batch/batch_options.h"
#include "batch/runner.h"

namespace lexomir::ui {

// What a run tells the window, as typed events; each runs on the window's thread.
struct BatchRunEvents {
  std::function<void(std::size_t row)> asking;
  std::function<void(std::size_t row, Answer answer)> answered;
  // A proxy was set aside for the rest of the batch: which, as it may be shown (never its password).
  std::function<void(const std::string& proxy)> proxy_set_aside;
  // The kept batch could not be written: answers from here on are only in the window.
  std::function<void()> journal_failed;
  // The run has ended: by itself (kNone) or stopped, and why.
  std::function<void(BatchStopCause cause)> finished;
};

// Hands work to the window's thread, which runs it later; the run never waits for it.
using PostToWindow = std::function<void(std::function<void()> work)>;

struct BatchRunSettings {
  BatchOptions options;
  std::vector<Text> proxies;  // GBK; none means a direct connection
  // Where each answer's record is appended, numbered by its row; empty for none. The caller holds the file
  // (see OutputClaim).
  std::string journal_path;
  // Run on the run's thread before the first question, so that the window never waits on the disk: it
  // writes the kept batch that the answers are appended to. False (error says why): nothing is appended.
  std::function<bool(std::string& error)> prepare;
  // Run on the run's thread once the batch has ended: the program leaves what lasts between runs there.
  std::function<void()> after_run;
};

class BatchRun {
 public:
  // Events are posted to the window's thread, and not at all once the run has been let go.
  BatchRun(PostToWindow post, BatchRunEvents events);
  // Lets the run go: it is asked to stop and hands on nothing more.
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // rows[i] is the table row of titles[i]. False when no thread could be made.
  bool start(const BatchRunSettings& settings, std::vector<std::size_t> rows,
             std::vector<std::string> titles);
  // No title is taken after this; those under way finish, and the run then ends (finished).
  void stop();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace lexomir::ui
