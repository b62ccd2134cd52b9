#include "batch/jsonl_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "batch/encoding.h"
#include "batch/fragments.h"

namespace lexomir {

namespace {

using Json = nlohmann::ordered_json;

Json utf8_list(const TextArray& texts) {
  Json list = Json::array();
  for (const Text& text : texts) list.push_back(gbk_to_utf8(text));
  return list;
}

std::string dump(const Json& object) {
  // The converter leaves no invalid UTF-8, but a replacement is better than an exception if it ever did.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string JsonLinesWriter::identity(const Answer& answer) const {
  return answer.kind == AnswerKind::kUnreadable ? std::string(kUnreadableIdentity)
                                                : gbk_to_utf8(answer.question);
}

std::string JsonLinesWriter::renumbered(std::string_view record, std::size_t index) const {
  // Every record begins {"index":N, as record() writes it and the reader insists.
  constexpr std::string_view start = "{\"index\":";
  if (record.substr(0, start.size()) != start) return std::string(record);
  const std::size_t digits_end = record.find_first_not_of("0123456789", start.size());
  if (digits_end == std::string_view::npos) return std::string(record);
  return std::string(start) + std::to_string(index) + std::string(record.substr(digits_end));
}

std::string JsonLinesWriter::record(const Answer& answer) const {
  Json object;
  // The place in the input first: --resume knows a record cut short by how it begins.
  object["index"] = answer.index;
  if (answer.kind == AnswerKind::kUnreadable) {
    object["question"] = nullptr;
  } else {
    object["question"] = gbk_to_utf8(answer.question);
  }
  const RunReport& report = answer.report;
  object["method"] = std::string(method_name(answer.method));
  object["words"] = utf8_list(answer.words);
  object["result"] = gbk_to_utf8(answer.result);
  object["fetched"] = report.page_fetched;
  object["links"] = report.links;
  object["timeouts"] = report.timeouts;
  if (answer.kind != AnswerKind::kAsked) {
    object["status"] = answer.kind == AnswerKind::kSkipped ? "skipped" : "unreadable";
    object["reason"] = answer.note;
    if (answer.kind == AnswerKind::kUnreadable) object["error"] = answer.note;
    return dump(object);
  }
  object["status"] = std::string(verdict_name(report.verdict));
  object["reason"] = gbk_to_utf8(report.reason);
  if (answer.method == BatchMethod::kKeywords) {
    Json pages = Json::array();
    for (const PageReport& page : report.pages) {
      pages.push_back({{"url", gbk_to_utf8(page.url)},
                       {"status", std::string(page_status_name(page.status))},
                       {"keywords", page.keywords},
                       {"words", utf8_list(page.words)},
                       {"reason", gbk_to_utf8(page.reason)}});
    }
    object["pages"] = std::move(pages);
  } else {
    const FragmentPicture picture = picture_fragments(answer.question, report.fragment_list);
    Json fragments = Json::array();
    for (const Fragment& fragment : picture.fragments) {
      fragments.push_back({{"text", gbk_to_utf8(fragment.text)},
                           {"count", fragment.count},
                           {"first", fragment.first},
                           {"tier", tier_name(fragment.tier)}});
    }
    object["fragments"] = std::move(fragments);
    object["coverage"] = std::round(picture.coverage * 1000) / 1000;
  }
  return dump(object);
}

}  // namespace lexomir
