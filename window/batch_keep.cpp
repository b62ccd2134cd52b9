#include "window/batch_keep.h"

#include <deque>
#include <filesystem>
#include <map>

#include "batch/jsonl_reader.h"
#include "batch/jsonl_writer.h"
#include "batch/runner.h"
#include "platform/files/files.h"
#include "window/batch_titles.h"

namespace lexomir::ui {
namespace {

// The records of a batch of thousands of titles, with their pages and fragments, stay far below this.
constexpr std::size_t kLargestKeptAnswers = 512u << 20;
constexpr std::size_t kLargestSettings = 64u << 10;

// What the JSON Lines writer names the title's question by.
std::string key_of(const std::string& title) {
  const std::optional<Text> question = question_to_gbk(title, TerminalEncoding::kUtf8);
  return question ? gbk_to_utf8(*question) : std::string();
}

// The whole records of the answers file, in order: the last one may have been cut by a crash.
std::vector<Answer> records_of(const std::string& content) {
  std::vector<Answer> answers;
  std::size_t start = 0;
  for (std::size_t end = content.find('\n'); end != std::string::npos; end = content.find('\n', start)) {
    std::optional<Answer> answer =
        answer_from_record(std::string_view(content).substr(start, end + 1 - start));
    start = end + 1;
    if (answer) answers.push_back(std::move(*answer));
  }
  return answers;
}

}  // namespace

std::size_t KeptBatch::unanswered() const {
  std::size_t count = 0;
  for (const auto& answer : answers) count += answer ? 0 : 1;
  return count;
}

BatchKeep::BatchKeep(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  titles_path_ = folder + "batch-titles.txt";
  answers_path_ = folder + "batch-answers.jsonl";
  settings_path_ = folder + "batch-settings.json";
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
  if (const auto settings = platform::read_regular_file(settings_path_, kLargestSettings, false, error)) {
    kept.choices = choices_from_record(*settings);
  }

  const std::optional<std::string> content =
      platform::read_regular_file(answers_path_, kLargestKeptAnswers, false, error);
  if (!content) return kept;
  std::vector<Answer> records = records_of(*content);
  if (kept.choices) {
    // Numbered by their rows: a record names its row, and is taken when it is of that row's title. A later
    // record of a row is a retry, and stands.
    for (Answer& answer : records) {
      const std::size_t row = answer.index - 1;
      if (answer.index == 0 || row >= kept.titles.size() || answer.input != key_of(kept.titles[row]))
        continue;
      kept.answers[row] = std::move(answer);
    }
    return kept;
  }
  // Kept by an older build, whose records are numbered by their place in one run: a record goes to the first
  // row of its title still waiting, so that a title given twice keeps an answer per row.
  std::map<std::string, std::deque<std::size_t>> waiting;  // rows by key, in order
  for (std::size_t row = 0; row < kept.titles.size(); ++row) waiting[key_of(kept.titles[row])].push_back(row);
  for (Answer& answer : records) {
    const auto rows = waiting.find(answer.input);
    if (rows == waiting.end() || rows->second.empty()) continue;
    kept.answers[rows->second.front()] = std::move(answer);
    rows->second.pop_front();
  }
  return kept;
}

std::string BatchKeep::record_for_row(const std::string& record, std::size_t row) {
  return JsonLinesWriter().renumbered(record, row + 1);
}

bool BatchKeep::write(const std::vector<BatchRow>& rows, const BatchChoices& choices,
                      std::string& error) const {
  if (!claim_->take()) {
    error = "it is open in another Lexomir window";
    return false;
  }
  std::string titles;
  std::string answers;
  const JsonLinesWriter writer;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    titles += rows[row].title + "\n";
    if (rows[row].answer) answers += writer.renumbered(writer.record(*rows[row].answer), row + 1);
  }
  const platform::ReplaceOptions options{platform::LinkHandling::kReplaceLink, 0600};
  // The settings last: a batch whose settings are there is one whose records are numbered by row.
  return platform::replace_content(answers_path_, answers, options, error) &&
         platform::replace_content(titles_path_, titles, options, error) &&
         platform::replace_content(settings_path_, choices_record(choices), options, error);
}

void BatchKeep::forget() const {
  if (!claim_->take()) return;
  for (const std::string* path : {&titles_path_, &answers_path_, &settings_path_}) {
    std::error_code ignored;
    std::filesystem::remove(platform::system_path(*path), ignored);
  }
}

}  // namespace lexomir::ui
