#include "batch/csv_writer.h"

#include <map>

#include "batch/encoding.h"
#include "batch/fragments.h"

namespace lexomir {

namespace {
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<std::vector<std::string>> parse_csv(const std::string& content, std::size_t& complete_bytes) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  complete_bytes = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < content.size() && content[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      if (!field.empty() && field.back() == '\r') field.pop_back();
      fields.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(fields));
      fields.clear();
      complete_bytes = i + 1;
    } else {
      field += c;
    }
  }
  return records;
}

std::string CsvWriter::head() const {
  return (encoding_ == TerminalEncoding::kUtf8 ? std::string(kUtf8Bom) : std::string()) + kHeader;
}

std::string CsvWriter::field(const Text& gbk) const {
  return csv_field(encoding_ == TerminalEncoding::kGbk ? gbk : gbk_to_utf8(gbk));
}

std::string CsvWriter::key(const Answer& answer) const {
  return encoding_ == TerminalEncoding::kGbk ? answer.question : gbk_to_utf8(answer.question);
}

std::string CsvWriter::record(const Answer& answer) const {
  const std::string method = answer.method == BatchMethod::kHighlight ? "highlight" : "keywords";
  auto row = [&](const std::string& status, const Text& word, const std::string& count, const char* tier) {
    return field(answer.question) + "," + status + "," + method + "," + field(word) + "," + count + "," +
           tier + "\r\n";
  };
  if (answer.kind != AnswerKind::kAsked) {
    return row(answer.kind == AnswerKind::kSkipped ? "skipped" : "unreadable", {}, "", "");
  }
  const std::string status(verdict_name(answer.report.verdict));
  if (answer.words.empty()) return row(status, {}, "", "");

  // How often each word was met: times highlighted, or question pages that named it.
  std::map<Text, std::pair<int, const char*>> seen;
  if (answer.method == BatchMethod::kHighlight) {
    for (const Fragment& fragment :
         picture_fragments(answer.question, answer.report.fragment_list).fragments) {
      seen[fragment.text] = {fragment.count, tier_name(fragment.tier)};
    }
  } else {
    for (const PageReport& page : answer.report.pages) {
      for (const Text& word : page.words) ++seen[word].first;
    }
  }
  std::string rows;
  for (const Text& word : answer.words) {
    const auto it = seen.find(word);
    const int count = it == seen.end() ? 0 : it->second.first;
    const char* tier = it == seen.end() || !it->second.second ? "" : it->second.second;
    rows += row(status, word, count > 0 ? std::to_string(count) : "", tier);
  }
  return rows;
}

}  // namespace lexomir
