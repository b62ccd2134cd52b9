#include "window/batch_run.h"

#include <mutex>
#include <optional>
#include <sstream>

#include "batch/answer_store.h"
#include "batch/jsonl_writer.h"
#include "batch/runner.h"
#include "platform/threads/detached_thread.h"
#include "window/method_runner.h"

namespace lexomir::ui {

// What the window and a run's thread share. The window's side is let_go: once set (under the hand-over
// lock) the run hands nothing on, so a run the window no longer follows can finish its last questions in
// peace; what they answer is still kept.
struct BatchRun::Shared {
  PostToWindow post_to_window;
  BatchRunEvents events;
  BatchStop stop;
  bool let_go = false;
};

namespace {

using Shared = BatchRun::Shared;

// One lock for every run of the process: a run let go before it began never rewrites the kept batch of the
// run that replaced it, and nothing is handed to a window that has let the run go.
std::mutex& handover_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Runs work on the window's thread unless the run has been let go by the time it gets there.
void post(const std::shared_ptr<Shared>& shared, std::function<void()> work) {
  std::lock_guard lock(handover_mutex());
  if (shared->let_go) return;
  shared->post_to_window([shared, work = std::move(work)] {
    if (!shared->let_go) work();
  });
}

class WindowReporter final : public BatchReporter {
 public:
  WindowReporter(std::shared_ptr<Shared> shared, const std::vector<std::size_t>& rows)
      : shared_(std::move(shared)), rows_(rows) {}
  // The table tells each title's failure; only what concerns the whole batch reaches the window.
  void message(const std::string&) override {}
  void proxy_set_aside(const std::string& proxy, const std::string& /*line*/) override {
    post(shared_, [shared = shared_, proxy] {
      if (shared->events.proxy_set_aside) shared->events.proxy_set_aside(proxy);
    });
  }
  void journal_failed() {
    post(shared_, [shared = shared_] {
      if (shared->events.journal_failed) shared->events.journal_failed();
    });
  }
  void question_started(std::size_t number) override {
    if (number == 0 || number > rows_.size()) return;
    post(shared_, [shared = shared_, row = rows_[number - 1]] {
      if (shared->events.asking) shared->events.asking(row);
    });
  }

 private:
  std::shared_ptr<Shared> shared_;
  const std::vector<std::size_t>& rows_;
};

class WindowSink final : public AnswerSink {
 public:
  WindowSink(std::shared_ptr<Shared> shared, const std::vector<std::size_t>& rows, AnswerStore* journal,
             WindowReporter& reporter)
      : shared_(std::move(shared)), rows_(rows), journal_(journal), reporter_(reporter) {}

  bool put(const AnswerOut& out) override {
    // A title the run was stopped before asking is passed over, so each answer names its own place.
    if (!out.answer || out.answer->index == 0 || out.answer->index > rows_.size()) return false;
    const std::size_t row = rows_[out.answer->index - 1];
    // Kept whether or not the window still follows the run: a closed window's batch goes on in the next.
    if (journal_ && !journal_failed_) {
      const std::string record = writer_.renumbered(out.record, row + 1);
      if (!journal_->put({out.answer, out.key, record})) {
        // The answer is shown all the same; only going on after a closed window would miss it. Nothing more
        // is appended after a record that may have been cut short.
        journal_failed_ = true;
        reporter_.journal_failed();
      }
    }
    post(shared_, [shared = shared_, row, answer = *out.answer]() mutable {
      if (shared->events.answered) shared->events.answered(row, std::move(answer));
    });
    return true;
  }

 private:
  std::shared_ptr<Shared> shared_;
  const std::vector<std::size_t>& rows_;
  AnswerStore* journal_;
  WindowReporter& reporter_;
  const JsonLinesWriter writer_;
  bool journal_failed_ = false;
};

void run(const std::shared_ptr<Shared>& shared, const BatchRunSettings& settings,
         const std::vector<std::size_t>& rows, const std::vector<std::string>& titles) {
  WindowReporter reporter(shared, rows);
  std::string error;
  bool prepared = true;
  {
    // A run let go meanwhile must not write over the kept batch of the run that replaced it.
    std::lock_guard lock(handover_mutex());
    if (shared->let_go) return;
    if (settings.prepare) prepared = settings.prepare(error);
  }
  const JsonLinesWriter writer;
  std::optional<AnswerStore> journal;
  if (!prepared) {
    reporter.journal_failed();
  } else if (!settings.journal_path.empty()) {
    journal.emplace(settings.journal_path, settings.options, writer, false);
    if (!journal->open_held(error)) {
      journal.reset();
      reporter.journal_failed();
    }
  }
  WindowSink sink(shared, rows, journal ? &*journal : nullptr, reporter);
  ProxyPool proxies(settings.proxies);
  BatchSettings batch{settings.options, reporter, proxies, writer, nullptr, &shared->stop};
  std::istringstream no_input;
  QuestionSource source({}, titles, no_input, error);
  const BatchOutcome outcome = run_batch(batch, source, sink);
  if (settings.after_run) settings.after_run();
  post(shared, [shared, cause = outcome.cause] {
    if (shared->events.finished) shared->events.finished(cause);
  });
}

}  // namespace

BatchRun::BatchRun(PostToWindow post, BatchRunEvents events) : shared_(std::make_shared<Shared>()) {
  shared_->post_to_window = std::move(post);
  shared_->events = std::move(events);
}

BatchRun::~BatchRun() {
  shared_->stop.wind_down("stopped");
  std::lock_guard lock(handover_mutex());
  shared_->let_go = true;
}

bool BatchRun::start(const BatchRunSettings& settings, std::vector<std::size_t> rows,
                     std::vector<std::string> titles) {
  if (titles.empty() || rows.size() != titles.size()) return false;
  BatchRunSettings own = settings;
  // Answers always carry their words and fragments: the table and the kept batch show them.
  own.options.format = OutputFormat::kJsonLines;
  own.options.encoding = TerminalEncoding::kUtf8;
  return platform::start_detached_thread(
      [shared = shared_, own = std::move(own), rows = std::move(rows), titles = std::move(titles),
       under_way = run_under_way_token()] { run(shared, own, rows, titles); });
}

void BatchRun::stop() { shared_->stop.wind_down("stopped"); }

}  // namespace lexomir::ui
