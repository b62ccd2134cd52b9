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
  const Text page = bytes_to_text(page_fetch(url, service.page_limits, &report.search));
  report.page_fetched = !page.empty();
  if (!search_page_usable(report, page, service, question.size())) return report;

  // Each fragment is a word exactly as the page writes it, character references and all.
  const auto take = [&](const Text& word) {
    if (append_if_new(window, word)) ++report.words_appended;
  };
  if (hooks.keep_fragments) {
    TextArray words;
    report.fragments = batch_extract(page, kHighlightLeft, kHighlightRight, words);
    for (const Text& word : words) take(word);
    report.fragment_list = std::move(words);
  } else {
    // Taken as they are found: a hostile page of many thousand fragments would otherwise be held twice.
    report.fragments = batch_extract_each(page, kHighlightLeft, kHighlightRight, take);
  }
  if (report.words_appended > 0) {
    report.verdict = Verdict::kOk;
  } else {
    judge_empty_search_page(report, page, "highlighted fragment");
  }
  judge_cut_off_search_page(report, service);
  return report;
}

}  // namespace lexomir
