#include "batch/jsonl_writer.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "batch/encoding.h"
#include "batch/fragments.h"
#include "batch/keyword_check.h"

namespace lexomir {

namespace {

using Json = nlohmann::ordered_json;

Json utf8_list(const TextArray& texts) {
  Json list = Json::array();
  for (const Text& text : texts) list.push_back(gbk_to_utf8(text));
  return list;
}

// The JSON library escapes C0 controls only; DEL and the C1 controls (U+0080 to U+009F, a CSI among them)
// would reach a terminal that shows the line as they came. Escaped, a reader still gets the same strings.
// Outside strings a JSON line is ASCII, so these bytes can only be inside one.
std::string escape_c1(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  char escaped[8];
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
    if (byte == 0x7F) {
      out += "\\u007f";
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", next);
      out += escaped;
      ++i;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string dump(const Json& object) {
  // The converter leaves no invalid UTF-8, but a replacement is better than an exception if it ever did.
  return escape_c1(object.dump(-1, ' ', false, Json::error_handler_t::replace)) + "\n";
}

// How the question's cut treats each target keyword it holds. The question-keyword method has no cut to
// read: its answers say so rather than guess.
Json keyword_checks(const Answer& answer, const TextArray& keywords) {
  Json checks = Json::array();
  for (const AnsweredKeyword& checked : check_answer_keywords(answer, keywords)) {
    Json pieces = Json::array();
    for (const KeywordPiece& piece : checked.cut.pieces) pieces.push_back(gbk_to_utf8(piece.text));
    checks.push_back({{"keyword", gbk_to_utf8(checked.cut.keyword)},
                      {"verdict", checked.has_cut ? keyword_verdict_name(checked.cut.verdict) : "no_cut"},
                      {"pieces", std::move(pieces)},
                      {"shown", gbk_to_utf8(pieces_text(checked.cut.pieces))}});
  }
  return checks;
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
  if (!keywords_.empty()) object["keywords"] = keyword_checks(answer, keywords_);
  return dump(object);
}

}  // namespace lexomir
