#pragma once
// The batch window's rows without a toolkit: one row per title, filled in as the batch's answers come, and
// how a row is said (its status and reason in Chinese, its cut with tiers and counts). A row keeps the whole
// answer, so that the table, the exports and the kept batch all show the same thing. Texts are UTF-8.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/answer.h"
#include "batch/fragments.h"

namespace lexomir::ui {

enum class RowState {
  kWaiting,  // not asked yet
  kAsking,
  kAnswered,
  kStopped,  // the batch stopped before asking it
};

// A row's answer, held apart from the row and read like an optional: an answer with its report is hundreds
// of bytes, and a batch of a million titles waiting for theirs costs a pointer each, not the answer's size.
class HeldAnswer {
 public:
  HeldAnswer() = default;
  HeldAnswer(std::nullopt_t) {}
  HeldAnswer(Answer answer) : answer_(std::make_unique<Answer>(std::move(answer))) {}
  HeldAnswer(std::optional<Answer> answer) {
    if (answer) answer_ = std::make_unique<Answer>(std::move(*answer));
  }
  HeldAnswer(const HeldAnswer& other) : answer_(other ? std::make_unique<Answer>(*other) : nullptr) {}
  HeldAnswer(HeldAnswer&&) noexcept = default;
  HeldAnswer& operator=(const HeldAnswer& other) {
    if (this != &other) answer_ = other ? std::make_unique<Answer>(*other) : nullptr;
    return *this;
  }
  HeldAnswer& operator=(HeldAnswer&&) noexcept = default;
  ~HeldAnswer() = default;

  bool has_value() const { return answer_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const Answer& operator*() const { return *answer_; }
  Answer& operator*() { return *answer_; }
  const Answer* operator->() const { return answer_.get(); }
  Answer* operator->() { return answer_.get(); }
  void reset() { answer_.reset(); }

 private:
  std::unique_ptr<Answer> answer_;
};

struct BatchRow {
  std::string title;  // UTF-8, as imported
  RowState state = RowState::kWaiting;
  HeldAnswer answer;
  FragmentPicture cut;     // the highlight method's fragments, drawn once when the answer comes
  bool unaskable = false;  // too long for the search: said on the row before the run
};

// What the row of a title too long to ask says before the run, as lexomir-cli says of it (not_sent).
std::string unaskable_status();

// Short Chinese names of the tiers: whole question, part of it, text the engine added.
std::string tier_caption(FragmentTier tier);
// "北京大学〔整〕×1  北京〔分〕×2": every fragment with its tier and count.
std::string cut_text(const FragmentPicture& cut);
// "完成", "无结果：…", "失败：…" and so on: the status in Chinese with its reason.
std::string status_text(const BatchRow& row);
// The result box's text of the row's answer; empty before it has one.
std::string result_text(const BatchRow& row);
// An answer that did not get the title's words (blocked, unreachable, an error): worth asking again.
bool answer_failed(const Answer& answer);
// Title, result, cut and status, tab-separated, for pasting into a spreadsheet: a tab or a line break inside
// a cell becomes a space, as it would start another cell or row there.
std::string row_tsv(const BatchRow& row);
// Cells as one row of tab-separated text for the clipboard: a tab or a line break inside a cell becomes a
// space, and a cell a spreadsheet would run as a formula gets the CSV export's apostrophe.
std::string clipboard_row(const std::vector<std::string>& cells);

class BatchRows {
 public:
  // A new batch: every row waiting; the rows named in unaskable say before the run that the search cannot ask
  // them.
  void set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable = {});
  const std::vector<BatchRow>& rows() const { return rows_; }

  // Each says whether the row changed.
  bool set_asking(std::size_t row);
  bool set_answer(std::size_t row, Answer answer);
  // Every row without an answer, once a run has ended: waiting after a pause, stopped after a stop, so that
  // the table never says a title is being asked when nothing asks it. The rows that changed.
  std::vector<std::size_t> settle_unanswered(RowState state);

  // Rows without an answer, in order: what a batch that goes on asks.
  std::vector<std::size_t> unanswered() const;
  // Rows whose answer failed: what "retry" asks again. Their answers are cleared.
  std::vector<std::size_t> take_failed();
  int answered() const { return answered_; }
  // An answer came after the last export: an import over the rows would lose it.
  bool has_unexported_answers() const { return unexported_; }
  void mark_exported() { unexported_ = false; }
  int failed() const { return failed_; }

 private:
  std::vector<BatchRow> rows_;
  int answered_ = 0;
  int failed_ = 0;  // counted as answers come and go: the buttons ask after every answer
  bool unexported_ = false;
};

}  // namespace lexomir::ui
