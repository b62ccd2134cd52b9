/*
 * Holds the batch window's state behind BatchSession and turns each operation into changes to that
 * state plus calls telling the BatchView what to redraw or say. A run takes the unanswered rows
 * and the settings boxes' choices. Its events come back through the view's post and move rows to
 * asking and then answered. Pause and stop only set a flag and ask the run to stop, and
 * on_finished later settles the rows left over. File imports read on a detached thread and hand
 * their result back through a PostBox and a weak pointer to the State, so a session that has gone
 * receives nothing.
 */
#include "window/batch_session.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/threads/detached_thread.h"
#include "window/batch_export.h"
#include "window/batch_import_sniff.h"
#include "window/batch_import_titles.h"
#include "window/batch_keep.h"
#include "window/batch_reasons.h"
#include "window/batch_run.h"
#include "window/batch_titles.h"

namespace lexomir::ui {
namespace {

using Clock = std::chrono::steady_clock;

std::string number(std::size_t value) { return std::to_string(value); }

// Prints one digit after the point, so 40 gives "40.0".
std::string one_decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Rounds to whole seconds first. For example, 432.4 becomes 432 and prints "7:12", while 3725
// takes the hour form and prints "1:02:05".
std::string duration_text(double seconds) {
  const long long whole = static_cast<long long>(seconds + 0.5);
  char text[64];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

// The last part of a path, as a file dialog shows it.
std::string file_name(const std::string& path) {
  // Both separators count, so Windows and POSIX paths both work: "C:\data\a.xlsx" gives "a.xlsx",
  // and a path without any separator comes back whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why the engine stopped a batch by itself, told the user's way.
std::string stop_reason(BatchStopCause cause) {
  // The default covers kNone and any cause not named here with a general sentence.
  switch (cause) {
    case BatchStopCause::kBlocked:
      return "连续几个标题被百度拦截，批量分词已停止；请稍后再继续，或换一个代理。";
    case BatchStopCause::kProxiesAside:
      return "所有代理都不可用，批量分词已停止。";
    default:
      return "批量分词已停止。";
  }
}

// The settings a kept batch goes on with, said in its question.
std::string choices_text(const BatchChoices& choices) {
  // Tells the delay with one decimal and the number of jobs, then the proxies as typed, or says
  // that none are used when the text is empty.
  std::string text =
      "间隔 " + one_decimal(choices.delay_seconds) + " 秒，同时 " + std::to_string(choices.jobs) + " 个";
  text += choices.proxies.empty() ? "，不用代理。" : "，代理：" + choices.proxies + "。";
  return text;
}

// The view's post for threads that may outlive the session: once the session has gone, nothing is posted.
class PostBox {
 public:
  explicit PostBox(BatchView& view) : view_(&view) {}
  // The lock is held across the view's post, so close cannot slip in between the check and the
  // call; once close has returned, no later post reaches the view.
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (view_) view_->post(std::move(work));
  }
  void close() {
    std::lock_guard lock(mutex_);
    view_ = nullptr;
  }

 private:
  std::mutex mutex_;
  BatchView* view_;
};

}  // namespace

// Everything the session knows. It lives behind a unique_ptr, so its address is stable for the
// self pointer and for the run's events, which capture it by reference.
struct BatchSession::State {
  State(BatchSessionConfig given, BatchView& shown)
      : config(std::move(given)),
        view(shown),
        keep(config.data_folder),
        post_box(std::make_shared<PostBox>(shown)) {}

  BatchSessionConfig config;
  BatchView& view;
  BatchKeep keep;
  BatchRows rows;
  std::unique_ptr<BatchRun> run;
  // True from a successful start until on_finished or closed; is_running also needs run to be set.
  bool running = false;
  // pausing and stopping last while the run winds down after stop was asked. paused is set only
  // once a pause has finished, and progress_due is set while a progress refresh is already
  // scheduled.
  bool pausing = false;
  bool paused = false;
  bool stopping = false;
  bool progress_due = false;
  std::size_t under_way = 0;  // titles asked and not answered yet
  std::string note;
  std::string imported_path;
  std::vector<std::string> columns;
  // Index into columns, kept within its range by apply_import.
  std::size_t column = 0;
  std::shared_ptr<std::atomic<bool>> import_stop;  // set while an import reads off the window's thread
  std::shared_ptr<PostBox> post_box;
  // Work the view runs later finds the session through this, and does nothing once it has gone.
  std::shared_ptr<State*> self = std::make_shared<State*>(this);
  // Progress of the run under way: when it began and how many it had answered then.
  std::optional<Clock::time_point> started;
  // Taken at start so the rate counts only this run's answers, not those brought back or answered
  // earlier.
  std::size_t answered_at_start = 0;

  Clock::time_point now() const { return config.now ? config.now() : Clock::now(); }
  bool is_running() const { return run && running; }

  // Runs work(state) later on the window's thread, unless the session has gone by then.
  std::function<void()> later(std::function<void(State&)> work) {
    // Only the State's own self holds a strong pointer, so once the State is destroyed the lock
    // fails and the work is skipped. Posted work and destruction both happen on the window's
    // thread, so nothing frees the State between the lock and the call.
    return [self = std::weak_ptr<State*>(self), work = std::move(work)] {
      if (const auto alive = self.lock()) work(**alive);
    };
  }

  void say(const std::string& text) {
    // Kept so note() can return what was said last.
    note = text;
    view.say(text);
  }
  void rows_changed(const std::vector<std::size_t>& changed) {
    if (changed.empty()) return;
    // The changed rows are sent as one span: {7, 3, 12} becomes rows_changed(3, 12), which also
    // redraws the rows in between.
    const auto [first, last] = std::minmax_element(changed.begin(), changed.end());
    view.rows_changed(*first, *last);
  }
  void settle(RowState state) { rows_changed(rows.settle_unanswered(state)); }

  // The note while a pause or a stop waits for the titles under way.
  std::string winding_note() const {
    // With 3 titles under way the note names the count; with 0 it speaks of the current titles
    // without a number.
    const std::string count = under_way > 0 ? "当前的 " + number(under_way) + " 个标题" : "当前的标题";
    return pausing ? "正在暂停：" + count + "完成后暂停。" : "正在停止：" + count + "完成后停止。";
  }

  void set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable = {}) {
    // Drops any run first, since a run that is let go hands nothing on, so no late event lands on
    // the new rows.
    run.reset();
    running = pausing = paused = stopping = false;
    under_way = 0;
    rows.set_titles(std::move(titles), unaskable);
    view.rows_reset();
    view.state_changed();
  }

  // Each note from the reader is joined with a full-width semicolon. The warning for a long batch
  // goes on its own line and is worked out from the settings boxes as they are now.
  std::string import_notes(const TitleList& list) const {
    std::string notes;
    for (const std::string& each : list.notes) notes += "；" + each;
    const BatchChoices choices = view.choices();
    if (const auto long_note = long_batch_note(list.titles.size(), choices.delay_seconds, choices.jobs)) {
      notes += "\n" + *long_note;
    }
    return notes;
  }

  bool apply_import(const std::string& path, TitleList list) {
    // Checked again because a background import finishes later, and a run may have started while
    // the file was being read.
    if (is_running()) {
      say("正在分词，请先停止再导入。");
      return false;
    }
    if (!list.ok) {
      say("无法导入 " + file_name(path) + "：" + list.error);
      return false;
    }
    imported_path = path;
    columns = list.columns;
    // Keeps the chosen column within range: with 3 columns, a column of 5 becomes 2; with none, it
    // stays 0.
    column = columns.empty() ? 0 : std::min(list.column, columns.size() - 1);
    view.show_columns(columns, column);
    const std::size_t count = list.titles.size();
    // Worked out before list.titles is moved away, since import_notes reads its size.
    const std::string notes = import_notes(list);
    set_titles(std::move(list.titles), list.unaskable);
    // The column is named when no encoding was reported or there are several columns; otherwise
    // the note gives only the file and its encoding.
    if (list.encoding.empty() || columns.size() > 1) {
      // The column's letter: its name up to the full-width colon.
      const std::string name =
          columns.empty() ? std::string() : columns[column].substr(0, columns[column].find("："));
      say("从 " + file_name(path) + " 的 " + name + " 列导入了 " + number(count) + " 个标题" +
          (list.encoding.empty() ? std::string() : "（文件编码：" + list.encoding + "）") + notes + "。");
    } else {
      say("从 " + file_name(path) + " 导入了 " + number(count) + " 个标题（文件编码：" + list.encoding +
          "）" + notes + "。");
    }
    return true;
  }

  void import_in_background(const std::string& path, std::optional<std::size_t> chosen) {
    if (is_running()) {
      say("正在分词，请先停止再导入。");
      return;
    }
    // A non-null import_stop marks an import still reading, so a second one is refused until it
    // finishes.
    if (import_stop) {
      say("正在导入，请稍候。");
      return;
    }
    // A workbook of 700,000 rows takes seconds to read: the window goes on answering meanwhile, and the
    // reading owns nothing of the session's, so a window closed under it loses nothing.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // Written by the reading thread and read by tick_import's polls.
    auto percent = std::make_shared<std::atomic<int>>(0);
    import_stop = stop;
    auto result = std::make_shared<TitleList>();
    // Runs only if the session is still alive, and only if this import is still the one recorded
    // in import_stop; it then clears the marker and applies the result.
    std::function<void()> finish = later([stop, path, result](State& state) {
      if (state.import_stop != stop) return;
      state.import_stop.reset();
      state.apply_import(path, std::move(*result));
    });
    // The thread captures only shared pointers and copies, never the State, so it can outlive the
    // session.
    const bool reading =
        platform::start_detached_thread([path, chosen, stop, percent, result, box = post_box, finish] {
          TitleImportOptions options;
          options.column = chosen;
          options.progress = [stop, percent](std::size_t so_far, std::size_t total) {
            // For example, 350,000 rows read of 700,000 gives 50; a total of 0 gives 0. Returning
            // false once stop is set ends the reading.
            percent->store(total > 0 ? static_cast<int>(so_far * 100 / total) : 0);
            return !stop->load();
          };
          *result = read_titles_file(path, options);
          // After the box is closed, this post is dropped.
          box->post(finish);
        });
    if (!reading) {
      // Clears the marker so a later import is not refused as if this one were still reading.
      import_stop.reset();
      say("无法导入 " + file_name(path) + "：" + "无法开始读取");
      return;
    }
    tick_import(stop, percent, file_name(path));
  }

  void tick_import(const std::shared_ptr<std::atomic<bool>>& stop,
                   const std::shared_ptr<std::atomic<int>>& percent, const std::string& name) {
    // Every 200 ms the note shows the percentage, and then the poll schedules itself again. It
    // ends once import_stop no longer holds this import's flag.
    view.post_after(200, later([stop, percent, name](State& state) {
                      if (state.import_stop != stop) return;
                      state.say("正在导入 " + name + "…" + std::to_string(percent->load()) + "%");
                      state.tick_import(stop, percent, name);
                    }));
  }

  void schedule_progress() {
    // Many answers within 200 ms lead to a single state_changed.
    if (progress_due) return;
    progress_due = true;
    // At most a few times a second while answers pour in: each new text makes the window lay itself out.
    view.post_after(200, later([](State& state) {
                      state.progress_due = false;
                      state.view.state_changed();
                    }));
  }

  void on_asking(std::size_t row) {
    // Redraws only when set_asking reports a change; under_way counts the asking either way.
    if (rows.set_asking(row)) view.rows_changed(row, row);
    ++under_way;
    if (pausing || stopping) say(winding_note());
  }

  void on_answered(std::size_t row, Answer answer) {
    if (rows.set_answer(row, std::move(answer))) view.rows_changed(row, row);
    // Guarded because set_titles and on_finished reset the count to 0, so an answer can arrive
    // after that without going below zero.
    if (under_way > 0) --under_way;
    if (pausing || stopping) say(winding_note());
    schedule_progress();
  }

  // A pause is checked first, then a stop asked by the user or a stop cause reported by the
  // engine; only a run with neither ended by itself.
  void on_finished(BatchStopCause cause) {
    running = false;
    under_way = 0;
    if (pausing) {
      pausing = false;
      paused = true;
      settle(RowState::kWaiting);
      say("已暂停：点“继续”接着分词。");
    } else if (stopping || cause != BatchStopCause::kNone) {
      settle(RowState::kStopped);
      // Counts the unanswered titles after settle, so the rows just stopped are included.
      say(stopping ? "已停止：" + number(rows.unanswered().size()) + " 个标题没有分词，点“开始”可以接着分。"
                   : stop_reason(cause));
      stopping = false;
    } else {
      const int failed = rows.failed();
      say(failed > 0 ? "完成，其中 " + std::to_string(failed) + " 个标题失败，可以点“重试失败的”。"
                     : "全部完成。");
    }
    view.state_changed();
  }
};

BatchSession::BatchSession(BatchSessionConfig config, BatchView& view)
    : state_(std::make_unique<State>(std::move(config), view)) {}

// The order matters: the import is told to stop, the post box is closed so a reading thread's post
// is dropped, and then the run is let go.
BatchSession::~BatchSession() {
  // An import under way reads on; told to stop, it ends at its next step and hands nothing on.
  if (state_->import_stop) state_->import_stop->store(true);
  state_->post_box->close();
  state_->run.reset();
}

const std::vector<BatchRow>& BatchSession::rows() const { return state_->rows.rows(); }
const BatchRows& BatchSession::batch_rows() const { return state_->rows; }
const BatchKeep& BatchSession::keep() const { return state_->keep; }
bool BatchSession::running() const { return state_->is_running(); }
bool BatchSession::paused() const { return state_->paused; }
const std::string& BatchSession::note() const { return state_->note; }

ButtonStates BatchSession::buttons() const {
  const State& s = *state_;
  const bool run = s.is_running();
  const bool has_rows = !s.rows.rows().empty();
  ButtonStates buttons;
  buttons.start = !run && has_rows && !s.paused;
  // While paused this button means go on; it is disabled while a pause is winding down and while a
  // stop is under way.
  buttons.pause = ((run && !s.stopping) || s.paused) && !s.pausing;
  buttons.pause_caption = s.paused || s.pausing ? "继续(&P)" : "暂停(&P)";
  buttons.stop = (run && !s.stopping) || s.paused;
  buttons.retry = !run && s.rows.failed() > 0;
  buttons.import = !run;
  buttons.column = !run && s.columns.size() > 1;
  buttons.export_workbook = has_rows;
  buttons.export_csv = has_rows;
  buttons.copy = has_rows;
  return buttons;
}

BatchProgress BatchSession::progress() const {
  const State& s = *state_;
  BatchProgress progress;
  progress.total = s.rows.rows().size();
  progress.done = static_cast<std::size_t>(s.rows.answered());
  progress.text = "已完成 " + number(progress.done) + " / " + number(progress.total);
  // Kept at 0 if the answered count falls below the number taken at start.
  const std::size_t this_run = progress.done > s.answered_at_start ? progress.done - s.answered_at_start : 0;
  if (s.is_running() && this_run > 0 && s.started) {
    const double seconds = std::chrono::duration<double>(s.now() - *s.started).count();
    // The 0.001 s floor keeps the rate finite. For example, 40 answers in 60 s is 0.667 a second,
    // so it is shown per minute as 40.0; 260 titles left at that rate gives 390 s, shown as
    // "6:30".
    const double rate = static_cast<double>(this_run) / std::max(seconds, 0.001);
    progress.text +=
        rate >= 1 ? " · 每秒 " + one_decimal(rate) + " 个" : " · 每分钟 " + one_decimal(rate * 60) + " 个";
    progress.text += " · 剩余约 " + duration_text(static_cast<double>(progress.total - progress.done) / rate);
  }
  return progress;
}

bool BatchSession::offer_kept_batch() {
  State& s = *state_;
  if (s.is_running()) return false;
  std::optional<KeptBatch> kept = s.keep.read();
  // Nothing is offered when nothing was kept or every kept title was answered.
  if (!kept || kept->unanswered() == 0) return false;
  // Taken before the titles are moved into the rows.
  const std::size_t unanswered = kept->unanswered();
  const std::string left = "上次的批量分词还有 " + number(unanswered) + " 个标题（共 " +
                           number(kept->titles.size()) + " 个）没有完成，";
  // The batch goes on as it was started, and the user is told how before saying Yes.
  const std::string question = kept->choices ? left + "要用" + method_caption(kept->choices->method) +
                                                   "继续吗？\n" + choices_text(*kept->choices)
                                             : left + "要继续吗？";
  if (!s.view.ask(question)) return false;
  // Replaces the rows with the kept titles; the kept answers are then put back by row index.
  s.set_titles(std::move(kept->titles));
  std::size_t last = 0;
  bool any = false;
  for (std::size_t row = 0; row < kept->answers.size(); ++row) {
    if (!kept->answers[row]) continue;
    s.rows.set_answer(row, std::move(*kept->answers[row]));
    last = row;
    any = true;
  }
  // One redraw, from row 0 to the last row answered, covers every row brought back.
  if (any) s.view.rows_changed(0, last);
  if (!kept->choices) {
    // Which method and pace it ran with was not kept: the user checks the boxes and starts it.
    s.view.show_choices(BatchChoices{});
    s.say("已取回上次的批量分词：" + number(s.rows.answered()) + " 个标题已完成，还有 " + number(unanswered) +
          " 个。这批标题是旧版本保存的，没有记下分词方式和间隔：请检查上面的设置，然后点“开始”。");
    s.view.state_changed();
    return true;
  }
  s.view.show_choices(*kept->choices);
  s.say("继续上次的批量分词：" + number(s.rows.answered()) + " 个标题已完成，还有 " + number(unanswered) +
        " 个。");
  // start reads the settings boxes, so they must already show the kept choices; show_choices comes
  // first for that reason.
  start();
  return true;
}

bool BatchSession::import_file(const std::string& path, std::optional<std::size_t> column) {
  State& s = *state_;
  if (s.is_running()) {
    s.say("正在分词，请先停止再导入。");
    return false;
  }
  // Reads on the window's thread and blocks it until the file is read.
  return s.apply_import(path, read_titles_file(path, column));
}

void BatchSession::open_file(const std::string& path) {
  if (may_replace_answers()) state_->import_in_background(path, std::nullopt);
}

void BatchSession::choose_column(std::size_t column) {
  State& s = *state_;
  // Nothing happens for a pasted list, which has no path, or when the same column is chosen again.
  if (s.imported_path.empty() || column == s.column) return;
  if (s.is_running() || !may_replace_answers()) {
    // The box goes back to the column the list came from.
    s.view.show_columns(s.columns, s.column);
    return;
  }
  // Reads the whole file again with the chosen column, off the window's thread.
  s.import_in_background(s.imported_path, column);
}

bool BatchSession::import_text(const std::string& text) {
  State& s = *state_;
  if (s.is_running()) {
    s.say("正在分词，请先停止再粘贴。");
    return false;
  }
  TitleList list = read_titles_text(text);
  if (!list.ok) {
    s.say(list.error == kNotText ? "剪贴板里的内容不是文本。" : "剪贴板里没有标题。");
    return false;
  }
  // A pasted list has no file and no columns, so the column box is emptied and choose_column does
  // nothing until a file is imported.
  s.imported_path.clear();
  s.columns.clear();
  s.column = 0;
  s.view.show_columns({}, 0);
  const std::size_t count = list.titles.size();
  const std::string notes = s.import_notes(list);
  s.set_titles(std::move(list.titles), list.unaskable);
  s.say("粘贴了 " + number(count) + " 个标题" + notes + "。");
  return true;
}

// If the user says No, import_text is never called.
bool BatchSession::paste(const std::string& text) { return may_replace_answers() && import_text(text); }

bool BatchSession::may_replace_answers() {
  if (!state_->rows.has_unexported_answers()) return true;
  return state_->view.ask("当前列表里有还没有导出的分词结果，导入新标题会替换它们。要继续吗？");
}

bool BatchSession::start() {
  State& s = *state_;
  if (s.is_running()) return false;
  // Only the unanswered rows are asked; rows already answered keep their answers.
  const std::vector<std::size_t> asked = s.rows.unanswered();
  if (asked.empty()) {
    s.say(s.rows.rows().empty() ? "还没有标题：请先导入文件或粘贴标题。" : "所有标题都已完成。");
    return false;
  }
  const BatchChoices choices = s.view.choices();
  std::string problem;
  // On failure proxies_of explains why in problem, and nothing is started.
  std::optional<std::vector<Text>> proxies = proxies_of(choices.proxies, problem);
  if (!proxies) {
    s.say(problem);
    return false;
  }
  BatchRunSettings settings;
  settings.options.host = s.config.host;
  settings.options.method = choices.method;
  settings.options.delay_seconds = choices.delay_seconds;
  settings.options.jobs = choices.jobs;
  settings.proxies = std::move(*proxies);
  settings.journal_path = s.keep.answers_path();
  settings.after_run = s.config.after_run;
  // A run that was paused or stopped has ended by now; one let go is done with the kept batch before it is
  // rewritten here.
  s.run.reset();
  // Captures copies of the keep, a snapshot of the rows and the choices, so the run can write the
  // kept batch without touching the State.
  settings.prepare = [keep = s.keep, rows = s.rows.rows(), choices](std::string& error) {
    return keep.write(rows, choices, error);
  };
  std::vector<std::string> titles;
  titles.reserve(asked.size());
  for (const std::size_t row : asked) titles.push_back(s.rows.rows()[row].title);
  // Unanswered rows show as waiting before the run's first event arrives.
  s.settle(RowState::kWaiting);
  BatchRunEvents events;
  // The events hold the State by reference; the run is released in the destructor and in closed
  // before that reference could outlive the State.
  events.asking = [&s](std::size_t row) { s.on_asking(row); };
  events.answered = [&s](std::size_t row, Answer answer) { s.on_answered(row, std::move(answer)); };
  events.proxy_set_aside = [&s](const std::string& proxy) { s.say(proxy_set_aside_note(proxy)); };
  events.journal_failed = [&s] { s.say("无法在数据文件夹里保存这批标题；关闭窗口后将不能继续。"); };
  events.finished = [&s](BatchStopCause cause) { s.on_finished(cause); };
  // The run hands nothing on once it is let go, which the session does before it goes.
  s.run = std::make_unique<BatchRun>(
      [&view = s.view](std::function<void()> work) { view.post(std::move(work)); }, std::move(events));
  // The row indices in asked and the titles match up one to one, in the same order.
  if (!s.run->start(settings, asked, std::move(titles))) {
    s.run.reset();
    s.say("无法开始分词。");
    return false;
  }
  s.running = true;
  s.pausing = s.paused = s.stopping = false;
  s.under_way = 0;
  // The baseline for progress's rate and for the time left.
  s.started = s.now();
  s.answered_at_start = static_cast<std::size_t>(s.rows.answered());
  if (const auto long_note = long_batch_note(asked.size(), choices.delay_seconds, choices.jobs)) {
    s.say(*long_note);
  } else {
    s.say("正在分词 " + number(asked.size()) + " 个标题…");
  }
  s.view.state_changed();
  return true;
}

// Pausing only asks the run to stop; on_finished turns pausing into paused. When already paused,
// the same button starts the unanswered rows again.
void BatchSession::pause_or_go_on() {
  State& s = *state_;
  if (s.is_running()) {
    if (s.stopping || s.pausing) return;
    s.pausing = true;
    s.run->stop();
    s.say(s.winding_note());
    s.view.state_changed();
    return;
  }
  if (s.paused) start();
}

void BatchSession::stop() {
  State& s = *state_;
  if (s.is_running()) {
    if (s.stopping) return;
    s.stopping = true;
    // A stop overrides a pause that is winding down, so on_finished takes the stop branch.
    s.pausing = false;
    s.run->stop();
    s.say(s.winding_note());
  } else if (s.paused) {
    s.paused = false;
    s.settle(RowState::kStopped);
    s.say("已停止。");
  }
  s.view.state_changed();
}

bool BatchSession::retry_failed() {
  State& s = *state_;
  if (s.is_running()) return false;
  const std::vector<std::size_t> failed = s.rows.take_failed();
  if (failed.empty()) {
    s.say("没有失败的标题。");
    return false;
  }
  // Redraws the failed rows taken from the table before start asks the unanswered rows again.
  s.rows_changed(failed);
  s.view.state_changed();
  return start();
}

bool BatchSession::export_workbook(const std::string& path, const TextArray& keywords) {
  State& s = *state_;
  const WorkbookWritten written = ui::export_workbook(path, s.rows.rows(), keywords);
  if (!written.ok) {
    s.say("无法导出 Excel 文件：" + written.error);
    return false;
  }
  // Once exported, may_replace_answers no longer asks before these answers are replaced.
  s.rows.mark_exported();
  s.say("已导出到 " + path +
        (written.cells_cut > 0 ? "（" + std::to_string(written.cells_cut) + " 个过长的单元格被截断）"
                               : std::string()));
  return true;
}

bool BatchSession::export_csv(const std::string& path) {
  State& s = *state_;
  std::string error;
  if (!ui::export_csv(path, s.rows.rows(), error)) {
    s.say("无法导出 CSV 文件：" + error);
    return false;
  }
  s.rows.mark_exported();
  s.say("已导出到 " + path);
  return true;
}

void BatchSession::put_answer(std::size_t row, Answer answer) {
  State& s = *state_;
  // Rows out of range are ignored, and so is a row the run is asking right now.
  if (row >= s.rows.rows().size() || s.rows.rows()[row].state == RowState::kAsking) return;
  if (s.rows.set_answer(row, std::move(answer))) s.view.rows_changed(row, row);
  s.view.state_changed();
}

std::optional<std::string> BatchSession::copy_rows(const std::vector<std::size_t>& chosen) {
  State& s = *state_;
  // The set drops duplicates, sorts the rows and skips indices out of range: {5, 2, 5, 99} with 10
  // rows copies rows 2 and 5.
  std::set<std::size_t> rows;
  for (const std::size_t row : chosen) {
    if (row < s.rows.rows().size()) rows.insert(row);
  }
  if (rows.empty()) {
    s.say("请先选中要复制的行。");
    return std::nullopt;
  }
  std::string text;
  for (const std::size_t row : rows) text += row_tsv(s.rows.rows()[row]) + "\n";
  s.say("已复制 " + number(rows.size()) + " 行，可以直接粘贴到 Excel。");
  return text;
}

bool BatchSession::may_close() {
  if (!state_->is_running()) return true;
  // The question is asked only while running; the window may close either way once the user says
  // Yes.
  return state_->view.ask(
      "批量分词还没有完成，要关闭窗口吗？\n正在分的标题完成后保存，已完成的都会保留，下次打开“批量分词”时可以"
      "继续。");
}

void BatchSession::closed() {
  State& s = *state_;
  // The run is let go: it finishes the titles under way without anyone waiting for it, and what was answered
  // is kept for the next window to go on from.
  s.run.reset();
  // paused is left as it was; only the flags of a live run are cleared.
  s.running = s.pausing = s.stopping = false;
}

}  // namespace lexomir::ui
