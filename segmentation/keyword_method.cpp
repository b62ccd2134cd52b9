#include "segmentation/append_if_new.h"
#include "segmentation/button_state.h"
#include "segmentation/methods.h"
#include "segmentation/page_fetch.h"
#include "segmentation/run_verdict.h"
#include "text/batch_extract.h"
#include "text/delimited.h"
#include "text/primitives.h"
#include "text/url_encoding.h"
#include "web/timed_request.h"

namespace lexomir {

namespace {

// The markup the service writes around a question link and a page's keywords metadata.
constexpr char kLinkLeft[] = ">  <a href=\"";
constexpr char kLinkRight[] = "\" ";
constexpr char kKeywordsLeft[] = "keywords\" content=\"";
constexpr char kKeywordsRight[] = "\"/><meta name=";
constexpr char kKeywordSeparator[] = ",";

// The keywords as words, each exactly as written in the metadata.
TextArray keyword_items(const Text& keywords) {
  TextArray items;
  if (search(keywords, kKeywordSeparator) != -1) {
    items = split(keywords, kKeywordSeparator);
  } else if (!keywords.empty()) {
    items = {keywords};
  }
  return items;
}

// A link is written into the request's Referer line as it stands, so a control byte in it could add header
// lines of the page's choosing; such a link is not requested.
bool holds_control_byte(const Text& link) {
  for (char c : link) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

RunReport run_keyword_method(WindowOperations& window, const SearchService& service,
                             const MethodHooks& hooks) {
  RunReport report;
  report.host = service.host;
  const RunningButton running(window);
  window.set_result_text({});

  const Text question = window.read_question_text();
  const Text url = search_url(service, url_encode(question));
  // One working text for the whole run: the search page, then each question page and its keywords in turn.
  // What it holds at the end goes to the clipboard.
  Text working = bytes_to_text(page_fetch(url, service.page_limits, &report.search));
  report.page_fetched = !working.empty();
  if (!search_page_usable(report, working, service, question.size())) {
    // No links are taken from it, but a page that came, error page or check, is the text the clipboard
    // gets when a page holds no link.
    if (!working.empty()) window.put_clipboard_text(working);
    return report;
  }
  if (working.empty()) {
    judge_empty_search_page(report, working, "question link");
    judge_cut_off_search_page(report, service);
    return report;
  }

  TextArray links;
  report.links = batch_extract(working, kLinkLeft, kLinkRight, links);
  if (links.empty()) judge_empty_search_page(report, working, "question link");
  const Bytes timeout_page(kTimeoutMessage);
  Text proxy;
  for (Text& link : links) {
    PageReport page;
    bool timed_out = false;
    // Asked again through the next proxy while the hooks want it, after a failure of the proxy's.
    for (bool again = true; again;) {
      // Read for every page, so a proxy typed in during a run applies from the next page on.
      proxy = window.read_proxy_text();
      page = PageReport{};
      platform::TransferOutcome outcome;
      Bytes body;
      if (holds_control_byte(link)) {
        outcome.failure = platform::TransferFailure::kNotSent;
        outcome.detail = "the link holds a control byte";
      } else {
        TimedRequestOptions options;
        options.proxy = proxy;
        options.timeout_seconds = service.question_timeout_seconds;
        options.connect_timeout_seconds = service.connect_timeout_seconds;
        options.max_body_bytes = service.page_limits.max_bytes;
        options.outcome = &outcome;
        body = timed_request(link, options);
      }
      page.url = link;
      timed_out = body == timeout_page;

      // Keywords come only from a page that was answered with success, whole or until its connection
      // ended; an error page's metadata is the proxy's or the server's, not the question's.
      const bool came =
          outcome.failure == platform::TransferFailure::kNone || platform::broke_off(outcome.failure);
      const bool answered = came && (!outcome.responded() || outcome.success_status());
      working = bytes_to_text(body);
      working = answered ? middle_text(working, kKeywordsLeft, kKeywordsRight) : Text();
      page.words = keyword_items(working);
      page.keywords = static_cast<int>(page.words.size());
      judge_question_page(page, outcome, proxy, service.page_limits.max_bytes);
      if (hooks.on_page_done) hooks.on_page_done(page);
      again = hooks.ask_again && hooks.ask_again(page);
    }
    if (timed_out) ++report.timeouts;
    ++report.links_done;
    for (const Text& keyword : page.words) {
      if (append_if_new(window, keyword)) ++report.words_appended;
    }
    report.pages.push_back(std::move(page));
    if (hooks.on_link_done) hooks.on_link_done(report.links_done, report.links);
  }
  window.put_clipboard_text(working);
  if (!links.empty()) judge_keyword_run(report, proxy);
  judge_cut_off_search_page(report, service);
  return report;
}

}  // namespace lexomir
