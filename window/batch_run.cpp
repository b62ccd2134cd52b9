#include "window/batch_run.h"

#include <cstdio>
#include <mutex>
#include <sstream>

#include "batch/jsonl_writer.h"
#include "batch/runner.h"
#include "platform/threads/detached_thread.h"
#include "window/method_runner.h"

namespace lexomir::ui {

// What the window and a run's thread share. The window's side is let_go: once set (under the hand-over
// lock) the run writes nothing and hands on nothing, so a run the window no longer follows can finish its
// last question in peace.
struct BatchRun::Shared {
  PostToWindow post_to_window;
  BatchRunEvents events;
  BatchStop stop;  // also ends the pages in flight, so that a stop is not kept waiting by a slow page
  bool let_go = false;
};

namespace {

using Shared = BatchRun::Shared;

// One lock for every run of the process: a run let go never appends to the kept batch's file after the
// window has moved on to rewrite it.
std::mutex& handover_mutex() {
  static std::mutex mutex;
  return mutex;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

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
  void proxy_set_aside(const std::string& line) override {
    post(shared_, [shared = shared_, line] {
      if (shared->events.proxy_set_aside) shared->events.proxy_set_aside(line);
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
  WindowSink(std::shared_ptr<Shared> shared, const std::vector<std::size_t>& rows, std::FILE* journal,
             WindowReporter& reporter)
      : shared_(std::move(shared)), rows_(rows), journal_(journal), reporter_(reporter) {}

  bool put(const AnswerOut& out) override {
    if (next_ >= rows_.size() || !out.answer) return false;
    const std::size_t row = rows_[next_++];
    bool kept = true;
    {
      std::lock_guard lock(handover_mutex());
      if (shared_->let_go) return true;
      if (journal_) {
        kept = std::fwrite(out.record.data(), 1, out.record.size(), journal_) == out.record.size() &&
               std::fflush(journal_) == 0;
      }
    }
    // The answer is shown all the same; only going on after a closed window would miss it.
    if (!kept && !journal_failed_) {
      journal_failed_ = true;
      reporter_.journal_failed();
    }
    post(shared_, [shared = shared_, row, answer = *out.answer]() mutable {
      if (shared->events.answered) shared->events.answered(row, std::move(answer));
    });
    return true;
  }

 private:
  std::shared_ptr<Shared> shared_;
  const std::vector<std::size_t>& rows_;
  std::size_t next_ = 0;
  std::FILE* journal_;
  WindowReporter& reporter_;
  bool journal_failed_ = false;
};

void run(const std::shared_ptr<Shared>& shared, const BatchRunSettings& settings,
         const std::vector<std::size_t>& rows, const std::vector<std::string>& titles) {
  WindowReporter reporter(shared, rows);
  std::unique_ptr<std::FILE, FileCloser> journal;
  std::string error;
  bool prepared = true;
  {
    // A run let go meanwhile must not write over the kept batch of the run that replaced it.
    std::lock_guard lock(handover_mutex());
    if (shared->let_go) return;
    if (settings.prepare) prepared = settings.prepare(error);
  }
  if (!prepared) {
    reporter.journal_failed();
  } else if (!settings.journal_path.empty()) {
    journal.reset(std::fopen(settings.journal_path.c_str(), "ab"));
    if (!journal) reporter.journal_failed();
  }
  WindowSink sink(shared, rows, journal.get(), reporter);
  ProxyPool proxies(settings.proxies);
  const JsonLinesWriter writer;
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
  shared_->stop.request("stopped");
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

void BatchRun::stop() { shared_->stop.request("stopped"); }

}  // namespace lexomir::ui
