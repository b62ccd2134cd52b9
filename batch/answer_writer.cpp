#include "batch/answer_writer.h"

#include <nlohmann/json.hpp>

#include "batch/csv_writer.h"
#include "batch/jsonl_writer.h"
#include "batch/plain_writer.h"

namespace lexomir {

std::unique_ptr<AnswerWriter> make_answer_writer(OutputFormat format, TerminalEncoding encoding) {
  switch (format) {
    case OutputFormat::kJsonLines:
      return std::make_unique<JsonLinesWriter>();
    case OutputFormat::kCsv:
      return std::make_unique<CsvWriter>(encoding);
    case OutputFormat::kPlain:
      break;
  }
  return std::make_unique<PlainWriter>(encoding);
}

bool is_final_status(const std::string& status, bool retry_blocked) {
  return status == "ok" || status == "no_results" || (status == "blocked" && !retry_blocked);
}

std::vector<StoredAnswer> read_stored_answers(OutputFormat format, const std::string& content,
                                              std::size_t& complete_bytes) {
  std::vector<StoredAnswer> answers;
  complete_bytes = 0;
  if (format == OutputFormat::kJsonLines) {
    std::size_t start = 0;
    for (std::size_t end = content.find('\n'); end != std::string::npos; end = content.find('\n', start)) {
      const std::string line = content.substr(start, end + 1 - start);
      start = end + 1;
      const auto object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
      // A line that does not read back is a record cut off and then continued: it goes.
      if (object.is_object() && object.contains("status") && object["status"].is_string()) {
        const auto& question = object["question"];
        answers.push_back({question.is_string() ? question.get<std::string>() : std::string(),
                           object["status"].get<std::string>(), line});
      }
      complete_bytes = start;
    }
    return answers;
  }
  if (format == OutputFormat::kCsv) {
    // Rows of one answer are consecutive and name the same question; the header row names none.
    std::size_t bytes = 0;
    const auto records = parse_csv(content, bytes);
    for (const auto& fields : records) {
      std::string text;
      for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + csv_field(fields[i]);
      text += "\r\n";
      if (fields.size() != 6 || (fields[0].rfind("\xEF\xBB\xBF", 0) == 0 || fields[0] == "question"))
        continue;
      if (!answers.empty() && answers.back().key == fields[0] && answers.back().status == fields[1]) {
        answers.back().text += text;
      } else {
        answers.push_back({fields[0], fields[1], text});
      }
    }
    complete_bytes = bytes;
  }
  return answers;
}

}  // namespace lexomir
