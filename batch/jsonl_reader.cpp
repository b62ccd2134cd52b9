/*
 * Parses one line with nlohmann::json without exceptions and fills an Answer field by field,
 * turning every UTF-8 string back into GBK. A missing or mistyped field falls back to empty text,
 * zero or false. Only a line that is no object, or whose status is unknown, is refused. The status
 * chooses the path: "skipped" and "unreadable" end early with their reason as the note. A verdict
 * name goes on to read the keyword method's pages or the highlight method's fragments, whichever
 * array the record has.
 */
#include "batch/jsonl_reader.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "batch/encoding.h"

namespace lexomir {

namespace {

using Json = nlohmann::json;

std::string text_of(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns get<int> of an integer field; an absent field or one of another type gives 0.
int number_of(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_number_integer() ? it->get<int>() : 0;
}

TextArray gbk_list(const Json& object, const char* name) {
  TextArray texts;
  const auto it = object.find(name);
  if (it == object.end() || !it->is_array()) return texts;
  for (const Json& item : *it) {
    if (item.is_string()) texts.push_back(utf8_to_gbk(item.get<std::string>()));
  }
  return texts;
}

// Compares the name against verdict_name of each listed verdict, so any name the writer produces
// reads back as the same verdict. Any other name makes answer_from_record refuse the line.
std::optional<Verdict> verdict_named(std::string_view name) {
  for (const Verdict verdict : {Verdict::kOk, Verdict::kNoResults, Verdict::kBlocked, Verdict::kHttpError,
                                Verdict::kUnreachable, Verdict::kNotSent, Verdict::kProxyFailed}) {
    if (verdict_name(verdict) == name) return verdict;
  }
  return std::nullopt;
}

PageStatus page_status_named(std::string_view name) {
  for (const PageStatus status :
       {PageStatus::kOk, PageStatus::kNoKeywords, PageStatus::kTimedOut, PageStatus::kProxyFailed,
        PageStatus::kHttpError, PageStatus::kUnreachable}) {
    if (page_status_name(status) == name) return status;
  }
  // An unknown page status reads as kNoKeywords instead of refusing the record.
  return PageStatus::kNoKeywords;
}

}  // namespace

std::optional<Answer> answer_from_record(std::string_view line) {
  const Json object = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return std::nullopt;
  const std::string status = text_of(object, "status");
  Answer answer;
  // The record's place in its batch, so that what is said of a title can lead back to it.
  if (const auto index = object.find("index"); index != object.end() && index->is_number_unsigned())
    answer.index = index->get<std::size_t>();
  const auto question = object.find("question");
  if (question != object.end() && question->is_string()) {
    // input keeps the question as UTF-8, and question holds its GBK form for the methods that
    // compare GBK bytes.
    answer.input = question->get<std::string>();
    answer.question = utf8_to_gbk(answer.input);
  }
  answer.words = gbk_list(object, "words");
  answer.result = utf8_to_gbk(text_of(object, "result"));
  answer.report.links = number_of(object, "links");
  answer.report.timeouts = number_of(object, "timeouts");
  const auto fetched = object.find("fetched");
  answer.report.page_fetched = fetched != object.end() && fetched->is_boolean() && fetched->get<bool>();
  if (status == "skipped" || status == "unreadable") {
    answer.kind = status == "skipped" ? AnswerKind::kSkipped : AnswerKind::kUnreadable;
    answer.note = text_of(object, "reason");
    return answer;
  }
  const std::optional<Verdict> verdict = verdict_named(status);
  if (!verdict) return std::nullopt;
  answer.report.verdict = *verdict;
  answer.report.reason = utf8_to_gbk(text_of(object, "reason"));
  if (const auto pages = object.find("pages"); pages != object.end() && pages->is_array()) {
    answer.method = BatchMethod::kKeywords;
    for (const Json& item : *pages) {
      if (!item.is_object()) continue;
      PageReport page;
      page.url = utf8_to_gbk(text_of(item, "url"));
      page.status = page_status_named(text_of(item, "status"));
      page.keywords = number_of(item, "keywords");
      page.words = gbk_list(item, "words");
      page.reason = utf8_to_gbk(text_of(item, "reason"));
      answer.report.pages.push_back(std::move(page));
    }
    // Every page in the record counts as done.
    answer.report.links_done = static_cast<int>(answer.report.pages.size());
  } else if (const auto fragments = object.find("fragments");
             fragments != object.end() && fragments->is_array()) {
    answer.method = BatchMethod::kHighlight;
    // Each fragment as often as it was highlighted: the picture drawn from this list has the same counts.
    for (const Json& item : *fragments) {
      if (!item.is_object()) continue;
      const Text text = utf8_to_gbk(text_of(item, "text"));
      // A count below 1 adds no copy. A count above 65536 (1 << 16) adds only 65536, which bounds
      // the list a single record can build.
      for (int i = 0; i < std::min(number_of(item, "count"), 1 << 16); ++i) {
        answer.report.fragment_list.push_back(text);
      }
    }
    answer.report.fragments = static_cast<int>(answer.report.fragment_list.size());
  }
  // Rebuilt from the length of the words list, since the record does not store it.
  answer.report.words_appended = static_cast<int>(answer.words.size());
  return answer;
}

}  // namespace lexomir
