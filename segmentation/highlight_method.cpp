#include "platform/inet/body_pieces.h"
#include "segmentation/append_if_new.h"
#include "segmentation/button_state.h"
#include "segmentation/methods.h"
#include "segmentation/page_fetch.h"
#include "segmentation/run_verdict.h"
#include "text/batch_extract.h"
#include "text/primitives.h"
#include "text/url_encoding.h"

namespace lexomir {

namespace {
constexpr char kHighlightLeft[] = "<em>";
constexpr char kHighlightRight[] = "</em>";

// The page whole, its pieces joined into one in place (none when the page is empty).
const Text& whole_page(std::vector<Text>& pieces) {
  static const Text kEmpty;
  if (pieces.empty()) return kEmpty;
  if (pieces.size() > 1) {
    std::vector<std::string> joined;
    joined.push_back(platform::join_pieces(pieces));
    pieces = std::move(joined);
  }
  return pieces.front();
}
}  // namespace

RunReport run_highlight_method(WindowOperations& window, const SearchService& service,
                               const MethodHooks& hooks) {
  RunReport report;
  report.host = service.host;
  const RunningButton running(window);
  // Emptied before the question is read, so no word of an earlier run survives this one.
  window.set_result_text({});

  const Text question = window.read_question_text();
  const Text url = search_url(service, url_encode(question));
  // In pieces, so that once a word is taken what has been read of a page of many megabytes can go.
  std::vector<Text> pieces = bytes_to_text(page_fetch_pieces(url, service.page_limits, &report.search));
  report.page_fetched = !pieces.empty();
  static const Text kUnread;
  const Text& page_for_verdict = search_page_read_by_verdict(report.search) ? whole_page(pieces) : kUnread;
  if (!search_page_usable(report, page_for_verdict, service, question.size())) return report;

  // Each fragment is a word exactly as the page writes it, character references and all.
  const auto take = [&](const Text& word) {
    if (append_if_new(window, word)) ++report.words_appended;
  };
  if (hooks.keep_fragments) {
    TextArray words;
    report.fragments = batch_extract(whole_page(pieces), kHighlightLeft, kHighlightRight, words);
    for (const Text& word : words) take(word);
    report.fragment_list = std::move(words);
  } else {
    // Taken as they are found: a hostile page of many thousand fragments would otherwise be held twice. The
    // page is wanted whole again only to say why it gave no word, so once one is taken its pieces go as read.
    report.fragments = batch_extract_each_piece(pieces, kHighlightLeft, kHighlightRight, take,
                                                [&] { return report.words_appended > 0; });
  }
  if (report.words_appended > 0) {
    report.verdict = Verdict::kOk;
  } else {
    judge_empty_search_page(report, whole_page(pieces), "highlighted fragment");
  }
  judge_cut_off_search_page(report, service);
  return report;
}

}  // namespace lexomir
