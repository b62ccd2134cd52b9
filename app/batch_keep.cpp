#include "app/batch_keep.h"

#include <cstdio>
#include <deque>
#include <map>

#include "window/batch_titles.h"
#include "batch/jsonl_reader.h"
#include "batch/jsonl_writer.h"
#include "batch/runner.h"
#include "platform/files/files.h"

namespace lexomir::ui {
namespace {

// The records of a batch of thousands of titles, with their pages and fragments, stay far below this.
constexpr std::size_t kLargestKeptAnswers = 512u << 20;

// What the JSON Lines writer names the title's question by.
std::string key_of(const std::string& title) {
  const std::optional<Text> question = question_to_gbk(title, TerminalEncoding::kUtf8);
  return question ? gbk_to_utf8(*question) : std::string();
}

}  // namespace

std::size_t KeptBatch::unanswered() const {
  std::size_t count = 0;
  for (const auto& answer : answers) count += answer ? 0 : 1;
  return count;
}

BatchKeep::BatchKeep(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  titles_path_ = folder + "batch-titles.txt";
  answers_path_ = folder + "batch-answers.jsonl";
  claim_ = std::make_shared<OutputClaim>(answers_path_);
}

std::optional<KeptBatch> BatchKeep::read() const {
  if (!claim_->take()) return std::nullopt;
  std::string error;
  const std::optional<std::string> titles =
      platform::read_regular_file(titles_path_, kLargestTitlesFile, false, error);
  if (!titles) return std::nullopt;
  KeptBatch kept;
  kept.titles = titles_from_lines(*titles);
  if (kept.titles.empty()) return std::nullopt;
  kept.answers.resize(kept.titles.size());

  std::map<std::string, std::deque<std::size_t>> waiting;  // rows by key, in order
  for (std::size_t row = 0; row < kept.titles.size(); ++row) waiting[key_of(kept.titles[row])].push_back(row);
  const std::optional<std::string> content =
      platform::read_regular_file(answers_path_, kLargestKeptAnswers, false, error);
  if (!content) return kept;
  // Whole lines only: the last one may have been cut by a crash. A record goes to the first row of its
  // title still waiting, so that a title given twice keeps an answer per row.
  std::size_t start = 0;
  for (std::size_t end = content->find('\n'); end != std::string::npos; end = content->find('\n', start)) {
    std::optional<Answer> answer =
        answer_from_record(std::string_view(*content).substr(start, end + 1 - start));
    start = end + 1;
    if (!answer) continue;
    const auto rows = waiting.find(answer->input);
    if (rows == waiting.end() || rows->second.empty()) continue;
    kept.answers[rows->second.front()] = std::move(answer);
    rows->second.pop_front();
  }
  return kept;
}

bool BatchKeep::write(const std::vector<BatchRow>& rows, std::string& error) const {
  if (!claim_->take()) {
    error = "it is open in another Lexomir window";
    return false;
  }
  std::string titles;
  std::string answers;
  const JsonLinesWriter writer;
  for (const BatchRow& row : rows) {
    titles += row.title + "\n";
    if (row.answer) answers += writer.record(*row.answer);
  }
  const platform::ReplaceOptions options{platform::LinkHandling::kReplaceLink, 0600};
  return platform::replace_content(answers_path_, answers, options, error) &&
         platform::replace_content(titles_path_, titles, options, error);
}

void BatchKeep::forget() const {
  if (!claim_->take()) return;
  std::remove(titles_path_.c_str());
  std::remove(answers_path_.c_str());
}

}  // namespace lexomir::ui
