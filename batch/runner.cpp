#include "batch/runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include "batch/answer_reader.h"
#include "batch/console_window.h"
#include "batch/terminal_text.h"
#include "segmentation/methods.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "web/proxy_text.h"

namespace lexomir {

namespace {

// Asking on after this many checks in a row only deepens the block.
constexpr int kBlockedInARowLimit = 3;
// A service or network that is down answers every question alike; a batch of hundreds must not say so
// hundreds of times.
constexpr int kUnreachableInARowLimit = 5;
constexpr double kFirstRetryWaitSeconds = 0.5;
constexpr double kLongestRetryWaitSeconds = 60;

// Nothing but spaces, tabs and full-width spaces: nothing to ask.
bool is_blank(const Text& question) {
  Text spaced = question;
  std::replace(spaced.begin(), spaced.end(), '\t', ' ');
  return trim_blanks(spaced).empty();
}

// Unreachable, timed out, cut short, a 5xx answer: a later try may fare better. Never a block or a 4xx.
bool worth_retrying(const RunReport& report) {
  switch (report.verdict) {
    case Verdict::kUnreachable:
    case Verdict::kProxyFailed:
      return report.search.failure != platform::TransferFailure::kTooLarge;
    case Verdict::kPartial:
    case Verdict::kCutOff:
      return true;
    case Verdict::kHttpError:
      return report.search.status >= 500;
    default:
      return false;
  }
}

bool stop_requested(const BatchSettings& settings) { return settings.stop && settings.stop->requested(); }
// No question is taken any more: stopped, or wound down (the questions under way finish and are written).
bool taking_no_more(const BatchSettings& settings) {
  return settings.stop && (settings.stop->requested() || settings.stop->winding_down());
}

// Waits, unless the batch is stopped first; false when it was.
bool pause_for(const BatchSettings& settings, double seconds) {
  if (seconds <= 0) return !taking_no_more(settings);
  if (settings.stop) return settings.stop->pause(std::chrono::duration<double>(seconds));
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return true;
}

// One worker's side of the batch: a console window of its own, as one window serves several runs.
class Asker {
 public:
  explicit Asker(const BatchSettings& settings)
      : settings_(settings), options_(settings.options), random_(std::random_device{}()) {
    service_.host = options_.host;
    window_.keep_words(options_.format != OutputFormat::kPlain);
    service_.page_limits = options_.page_limits;
    service_.question_timeout_seconds = options_.timeout_seconds;
    service_.connect_timeout_seconds = options_.connect_timeout_seconds;
    if (!settings.proxies.direct()) {
      window_.set_proxy_source([this] {
        last_proxy_ = again_through_ ? *again_through_ : settings_.proxies.next();
        again_through_.reset();
        return last_proxy_;
      });
    }
  }

  // Nothing when the batch was stopped or wound down before the question was asked.
  std::optional<Answer> ask(const RawQuestion& raw, std::size_t number) {
    Answer answer;
    answer.index = number;
    answer.where = raw.where;
    answer.input = raw.text;
    answer.method = options_.method;
    const std::optional<Text> question = question_to_gbk(raw.text, options_.encoding);
    if (!question) {
      answer.kind = AnswerKind::kUnreadable;
      // Named with the way to read it, when the bytes say what they are.
      if (raw.text.find('\0') != std::string::npos) {
        answer.note = raw.where + " holds a zero byte (UTF-16? save the questions as UTF-8 or GBK)";
      } else if (options_.encoding == TerminalEncoding::kGbk) {
        answer.note = raw.where + " is not valid GBK" +
                      (is_valid_utf8(raw.text) ? "; if it is UTF-8, say --encoding utf-8" : "");
      } else {
        answer.note = raw.where + " is not valid UTF-8" +
                      (is_valid_gbk(raw.text) ? "; if it is GBK, say --encoding gbk" : "");
      }
      return answer;
    }
    answer.question = *question;
    if (is_blank(*question)) {
      answer.kind = AnswerKind::kSkipped;
      answer.note = raw.where + " is blank";
      return answer;
    }
    if (options_.encoding == TerminalEncoding::kUtf8 && gbk_to_utf8(*question) != raw.text) {
      say(raw.where + " holds characters that GBK cannot hold; they were replaced or left out");
    }

    // A stopped or wound-down batch asks nothing more.
    if (!pace()) return std::nullopt;
    settings_.reporter.question_started(number);
    // Pages in flight end when the batch is stopped, rather than after their time-out.
    std::optional<platform::TransferCancelScope> cancel_scope;
    if (settings_.stop) cancel_scope.emplace(settings_.stop->transfers());
    for (int attempt = 0;; ++attempt) {
      window_.set_question(*question);
      MethodHooks hooks;
      hooks.on_link_done = [this](int done, int total) {
        tried_for_page_.clear();
        settings_.reporter.links(done, total);
      };
      hooks.on_page_done = [this](const PageReport& page) { note_proxy(page); };
      hooks.ask_again = [this](const PageReport& page) { return ask_through_another_proxy(page); };
      tried_for_page_.clear();
      again_through_.reset();
      hooks.keep_fragments =
          options_.format != OutputFormat::kPlain || options_.cut || !options_.target_keywords.empty();
      answer.report = options_.method == BatchMethod::kHighlight
                          ? run_highlight_method(window_, service_, hooks)
                          : run_keyword_method(window_, service_, hooks);
      if (attempt >= options_.retries || !worth_retrying(answer.report) || settings_.proxies.all_aside())
        break;
      // Each wait twice the one before, so that a server that is struggling gets room to recover.
      if (!pause_for(settings_, std::min(kLongestRetryWaitSeconds, kFirstRetryWaitSeconds * (1 << attempt))))
        break;
    }
    // Plain output prints the result text alone; the other formats list the words as well.
    if (options_.format != OutputFormat::kPlain) answer.words = window_.words();
    answer.result = window_.take_result();
    return answer;
  }

 private:
  void say(const std::string& line) { settings_.reporter.message(line); }

  // The pause between one worker's questions, with up to half again at random so that the requests do not
  // come like clockwork.
  // False when the batch was stopped meanwhile.
  bool pace() {
    if (first_) {
      first_ = false;
      return !taking_no_more(settings_);
    }
    const double delay = options_.delay_seconds.value_or(kDefaultBatchDelaySeconds);
    std::uniform_real_distribution<double> extra(0.0, delay / 2);
    return pause_for(settings_, delay + extra(random_));
  }

  static bool failed_by_proxy(const PageReport& page) {
    return page.status == PageStatus::kProxyFailed || page.status == PageStatus::kTimedOut;
  }

  void note_proxy(const PageReport& page) {
    if (settings_.proxies.direct()) return;
    if (settings_.proxies.report(last_proxy_, failed_by_proxy(page))) {
      const std::string proxy = gbk_to_utf8(shown_proxy(last_proxy_));
      settings_.reporter.proxy_set_aside(
          proxy, "the proxy " + proxy + " failed " + std::to_string(ProxyPool::kFailuresInARow) +
                     " pages in a row and is set aside for the rest of the batch");
    }
  }

  // A page that one proxy failed is asked through each of the others before it counts as lost, so that one
  // dead proxy among several costs no answer its words. Not after a stop: the page's end was ours.
  bool ask_through_another_proxy(const PageReport& page) {
    if (settings_.proxies.direct() || !failed_by_proxy(page) || stop_requested(settings_)) return false;
    tried_for_page_.push_back(last_proxy_);
    again_through_ = settings_.proxies.next_untried(tried_for_page_);
    return again_through_.has_value();
  }

  const BatchSettings& settings_;
  const BatchOptions& options_;
  std::mt19937 random_;
  SearchService service_;
  ConsoleWindow window_;
  Text last_proxy_;
  // The proxies the page under way failed through, and the one it is asked through next.
  std::vector<Text> tried_for_page_;
  std::optional<Text> again_through_;
  bool first_ = true;
};

// A question of the batch with its place in the input, and the stored answer that stands for it on --resume.
struct Item {
  std::size_t sequence = 0;
  RawQuestion raw;
  std::string key;  // see answer_key
  const StoredAnswer* kept = nullptr;
};

struct Done {
  Answer answer;
  std::string key;
  const StoredAnswer* kept = nullptr;
  bool asked = true;  // false: the batch ended before asking it, and it is passed over
};

// The answers of a batch on their way out, in input order whatever order they come in.
class Collector {
 public:
  Collector(const BatchSettings& settings, AnswerSink& sink) : settings_(settings), sink_(sink) {}

  // A question read from the source, for saying where to resume.
  void expect(std::size_t sequence, const std::string& where) { wheres_.emplace(sequence, where); }
  // Writes done, and every answer waiting behind it, unless the batch has stopped.
  void deliver(std::size_t sequence, Done done) {
    waiting_.emplace(sequence, std::move(done));
    while (!stopping() && !waiting_.empty() && waiting_.begin()->first == next_) {
      auto node = waiting_.extract(waiting_.begin());
      if (node.mapped().asked) write(node.key(), node.mapped());
      wheres_.erase(next_);
      ++next_;
    }
  }
  bool stopping() const { return !stop_reason_.empty() || outcome_.output_lost || stop_requested(settings_); }
  // Where the first question not written came from, when the batch read it.
  std::optional<std::string> where_next() const {
    const auto it = wheres_.find(next_);
    return it == wheres_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::size_t next() const { return next_; }
  const std::string& stop_reason() const { return stop_reason_; }
  const std::string& resume_hint() const { return resume_hint_; }
  BatchOutcome& outcome() { return outcome_; }

 private:
  void write(std::size_t sequence, const Done& done) {
    // An earlier run's answer names the place its line had then; the line may have moved since.
    const std::string record = done.kept ? settings_.writer.renumbered(done.kept->text, sequence + 1)
                                         : settings_.writer.record(done.answer);
    if (!sink_.put({done.kept ? nullptr : &done.answer, done.key, record})) {
      outcome_.output_lost = true;
      return;
    }
    settings_.reporter.question_done();
    if (done.kept) {
      ++outcome_.tally.kept;
      return;
    }
    outcome_.tally.count(done.answer);
    report(done.answer);
    if (outcome_.tally.blocked_in_a_row >= kBlockedInARowLimit) {
      stop_reason_ = "stopped after " + std::to_string(kBlockedInARowLimit) +
                     " blocked questions in a row; wait before asking again";
      outcome_.cause = BatchStopCause::kBlocked;
      resume_hint_ = " with --resume --retry-blocked, which asks the blocked questions again";
    } else if (outcome_.tally.unreachable_in_a_row >= kUnreachableInARowLimit) {
      stop_reason_ = "stopped after " + std::to_string(kUnreachableInARowLimit) +
                     " unreachable questions in a row; check the network and the service";
      outcome_.cause = BatchStopCause::kUnreachable;
    } else if (settings_.proxies.all_aside()) {
      stop_reason_ = "stopped: every proxy was set aside";
      outcome_.cause = BatchStopCause::kProxiesAside;
    }
  }

  void report(const Answer& answer) {
    std::string line;
    if (answer.kind == AnswerKind::kUnreadable) {
      line = answer.note + " (see --help)";
    } else if (answer.kind == AnswerKind::kSkipped) {
      line = answer.note + "; skipped";
    } else if (!verdict_answered(answer.report.verdict)) {
      const Text& reason = answer.report.reason;
      const std::string shown =
          settings_.options.encoding == TerminalEncoding::kGbk ? reason : gbk_to_utf8(reason);
      line = answer.where + ": " + std::string(verdict_name(answer.report.verdict)) + ": " +
             escape_controls(shown, settings_.options.encoding);
    } else {
      return;
    }
    settings_.reporter.message(line);
  }

  const BatchSettings& settings_;
  AnswerSink& sink_;
  std::map<std::size_t, Done> waiting_;
  std::map<std::size_t, std::string> wheres_;
  std::size_t next_ = 0;
  std::string stop_reason_;
  std::string resume_hint_;
  BatchOutcome outcome_;
};

// The questions of the source in turn, each with its key and the stored answer that stands for it.
class Items {
 public:
  Items(const BatchSettings& settings, QuestionSource& source) : settings_(settings), source_(source) {
    if (!settings.stored) return;
    // The last record of a line is its answer: an earlier one was asked again.
    std::unordered_map<std::string, const StoredAnswer*> latest;
    for (const StoredAnswer& stored : *settings.stored) latest[stored.key] = &stored;
    for (const auto& [key, stored] : latest) {
      if (is_final_status(stored->status, settings.options.retry_blocked)) finals_[key] = stored;
    }
  }

  // The next question, or nothing at the end.
  std::optional<Item> next() {
    std::optional<RawQuestion> raw = source_.next();
    if (!raw) return std::nullopt;
    Item item{sequence_++, std::move(*raw), {}, nullptr};
    Answer probe;
    probe.input = item.raw.text;
    if (const std::optional<Text> question = question_to_gbk(item.raw.text, settings_.options.encoding)) {
      probe.question = *question;
    } else {
      probe.kind = AnswerKind::kUnreadable;
    }
    const std::string identity = settings_.writer.identity(probe);
    item.key = answer_key(identity, ++occurrences_[identity]);
    if (const auto it = finals_.find(item.key); it != finals_.end()) item.kept = it->second;
    return item;
  }
  // How many questions were read.
  std::size_t read() const { return sequence_; }

 private:
  const BatchSettings& settings_;
  QuestionSource& source_;
  std::unordered_map<std::string, const StoredAnswer*> finals_;
  std::unordered_map<std::string, std::size_t> occurrences_;
  std::size_t sequence_ = 0;
};

}  // namespace

void Tally::count(const Answer& answer) {
  if (answer.kind == AnswerKind::kUnreadable) {
    ++unreadable;
    return;
  }
  if (answer.kind == AnswerKind::kSkipped) {
    ++skipped;
    return;
  }
  const Verdict verdict = answer.report.verdict;
  blocked_in_a_row = verdict == Verdict::kBlocked ? blocked_in_a_row + 1 : 0;
  unreachable_in_a_row = verdict == Verdict::kUnreachable ? unreachable_in_a_row + 1 : 0;
  switch (verdict) {
    case Verdict::kOk:
      ++ok;
      break;
    case Verdict::kNoResults:
      ++no_results;
      break;
    case Verdict::kBlocked:
      ++blocked;
      break;
    case Verdict::kPartial:
      ++partial;
      break;
    default:
      ++failed;
  }
}

int Tally::exit_status() const {
  if (blocked > 0) return 3;
  if (failed > 0 || partial > 0) return 1;
  if (unreadable > 0) return 2;
  return 0;
}

std::string Tally::summary() const {
  std::string line = std::to_string(asked()) + " questions: " + std::to_string(ok) + " ok, " +
                     std::to_string(no_results) + " no results, " + std::to_string(blocked) + " blocked, " +
                     std::to_string(failed) + " failed";
  if (partial > 0) line += ", " + std::to_string(partial) + " partial";
  if (unreadable > 0) line += ", " + std::to_string(unreadable) + " unreadable";
  if (skipped > 0) line += ", " + std::to_string(skipped) + " blank";
  if (kept > 0) line += ", " + std::to_string(kept) + " answered before";
  return line;
}

std::optional<Text> question_to_gbk(const std::string& input, TerminalEncoding encoding) {
  if (input.find('\0') != std::string::npos) return std::nullopt;
  if (encoding == TerminalEncoding::kGbk) {
    if (!is_valid_gbk(input)) return std::nullopt;
    return input;
  }
  if (!is_valid_utf8(input)) return std::nullopt;
  return utf8_to_gbk(input);
}

namespace {

// While it lives, a stop asked for is said at once, before the answers under way are dropped.
class StopListener {
 public:
  explicit StopListener(const BatchSettings& settings) : stop_(settings.stop) {
    if (!stop_) return;
    BatchReporter& reporter = settings.reporter;
    stop_->set_listener([&reporter](const std::string& why) {
      reporter.message(why + "; stopping, and the answers under way are dropped");
    });
  }
  ~StopListener() {
    if (stop_) stop_->set_listener({});
  }
  StopListener(const StopListener&) = delete;
  StopListener& operator=(const StopListener&) = delete;

 private:
  BatchStop* stop_;
};

}  // namespace

BatchOutcome run_batch(const BatchSettings& settings, QuestionSource& source, AnswerSink& sink) {
  const StopListener listener(settings);
  Collector collector(settings, sink);
  Items items(settings, source);
  const int jobs = settings.options.jobs;
  // Read ahead by one, so that a batch that stops can say where to resume.
  std::optional<Item> upcoming = items.next();
  if (upcoming) collector.expect(upcoming->sequence, upcoming->raw.where);

  if (jobs == 1) {
    // One question after another on this thread, each answer out before the next question is asked.
    Asker asker(settings);
    while (upcoming && !collector.stopping() && !taking_no_more(settings)) {
      Item item = std::move(*upcoming);
      Done done;
      done.key = std::move(item.key);
      done.kept = item.kept;
      if (!item.kept) {
        std::optional<Answer> answer = asker.ask(item.raw, item.sequence + 1);
        if (!answer) break;
        done.answer = std::move(*answer);
      }
      if (collector.stopping()) break;
      upcoming = items.next();
      if (upcoming) collector.expect(upcoming->sequence, upcoming->raw.where);
      collector.deliver(item.sequence, std::move(done));
    }
  } else {
    // Several at once: workers take questions from a short queue and hand their answers back here, to be
    // written in input order. Each worker keeps its own pause between its questions.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> queue;
    std::map<std::size_t, Done> finished;
    std::size_t handed_out = 0;
    bool closing = false;
    std::vector<std::thread> workers;
    for (int i = 0; i < jobs; ++i) {
      workers.emplace_back([&] {
        Asker asker(settings);
        for (;;) {
          Item item;
          {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return closing || !queue.empty(); });
            if (queue.empty()) return;
            item = std::move(queue.front());
            queue.pop_front();
          }
          Done done;
          done.key = std::move(item.key);
          std::optional<Answer> answer = asker.ask(item.raw, item.sequence + 1);
          done.asked = answer.has_value();
          if (answer) done.answer = std::move(*answer);
          std::lock_guard lock(mutex);
          finished.emplace(item.sequence, std::move(done));
          changed.notify_all();
        }
      });
    }
    std::unique_lock lock(mutex);
    while (!collector.stopping()) {
      // A short queue, so that a stop wastes little and a slow producer is read as it goes.
      while (upcoming && !collector.stopping() && !taking_no_more(settings) &&
             handed_out < collector.next() + 2 * static_cast<std::size_t>(jobs)) {
        Item item = std::move(*upcoming);
        if (item.kept) {
          finished.emplace(item.sequence, Done{{}, std::move(item.key), item.kept});
        } else {
          queue.push_back(std::move(item));
        }
        ++handed_out;
        lock.unlock();
        upcoming = items.next();
        if (upcoming) collector.expect(upcoming->sequence, upcoming->raw.where);
        lock.lock();
        changed.notify_all();
      }
      // Wound down: the questions no worker has taken are passed over, and those under way are waited for.
      if (taking_no_more(settings)) {
        for (Item& item : queue)
          finished.emplace(item.sequence, Done{{}, std::move(item.key), nullptr, false});
        queue.clear();
        if (collector.next() >= handed_out) break;
      }
      if (collector.next() >= handed_out && !upcoming) break;
      // A stop cancels the workers' pages and so wakes this wait soon; the bound covers a worker between
      // its pages.
      while (!collector.stopping() && finished.count(collector.next()) == 0 &&
             !(taking_no_more(settings) && !queue.empty())) {
        changed.wait_for(lock, std::chrono::milliseconds(200));
      }
      while (!collector.stopping() && finished.count(collector.next()) > 0) {
        auto node = finished.extract(collector.next());
        lock.unlock();
        collector.deliver(node.key(), std::move(node.mapped()));
        lock.lock();
      }
    }
    // Questions not yet taken are dropped; those under way finish, and their answers are not written.
    queue.clear();
    closing = true;
    changed.notify_all();
    lock.unlock();
    for (std::thread& worker : workers) worker.join();
  }

  BatchOutcome outcome = std::move(collector.outcome());
  std::string why = collector.stop_reason();
  if (why.empty() && !outcome.output_lost && taking_no_more(settings)) {
    outcome.stop_requested = true;
    outcome.cause = BatchStopCause::kRequested;
    why = settings.stop->why();
  }
  if (!why.empty()) {
    outcome.stopped = why;
    // The first question not written is where the batch goes on from, if any is left.
    const std::size_t resume_at = collector.next();
    if (const std::optional<std::string> where = collector.where_next()) {
      outcome.stopped += ", and resume from " + *where + collector.resume_hint();
    } else if (upcoming || resume_at < items.read()) {
      outcome.stopped +=
          ", and resume from question " + std::to_string(resume_at + 1) + collector.resume_hint();
    }
  }
  return outcome;
}

}  // namespace lexomir
