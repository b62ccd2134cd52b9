/*
 * Judges how a segmentation run ended and writes a verdict and an English reason into its report.
 * A method calls search_page_usable first, then judge_empty_search_page when the page gives
 * nothing to take. The keyword method also calls judge_question_page for each question page and
 * judge_keyword_run across them all. judge_cut_off_search_page comes at the end and can only turn
 * an ok or no_results verdict into cut_off. set is the one place where verdict and reason change
 * together. The size and time formatters keep the numbers in these sentences short.
 */
#include "segmentation/run_verdict.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "segmentation/verification_markers.h"
#include "text/primitives.h"
#include "web/proxy_text.h"

namespace lexomir {

using platform::TransferFailure;
using platform::TransferOutcome;

std::string_view verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk:
      return "ok";
    case Verdict::kNoResults:
      return "no_results";
    case Verdict::kBlocked:
      return "blocked";
    case Verdict::kHttpError:
      return "http_error";
    case Verdict::kUnreachable:
      return "unreachable";
    case Verdict::kNotSent:
      return "not_sent";
    case Verdict::kProxyFailed:
      return "proxy_failed";
    case Verdict::kCutOff:
      return "cut_off";
    case Verdict::kPartial:
      return "partial";
  }
  // Reached only for a value outside the enum.
  return "unreachable";
}

std::string_view page_status_name(PageStatus status) {
  switch (status) {
    case PageStatus::kOk:
      return "ok";
    case PageStatus::kNoKeywords:
      return "no_keywords";
    case PageStatus::kTimedOut:
      return "timed_out";
    case PageStatus::kProxyFailed:
      return "proxy_failed";
    case PageStatus::kHttpError:
      return "http_error";
    case PageStatus::kUnreachable:
      return "unreachable";
  }
  return "unreachable";
}

// partial is not counted as answered, because its words are known to be incomplete.
bool verdict_answered(Verdict verdict) { return verdict == Verdict::kOk || verdict == Verdict::kNoResults; }

namespace {

constexpr std::uint64_t kKilo = 1024;
constexpr std::uint64_t kMega = kKilo * kKilo;

std::string bytes_read(std::uint64_t bytes) {
  auto tenths = [](std::uint64_t n, std::uint64_t unit) {
    // Rounds to the nearest tenth of the unit: 1260 bytes gives (12600 + 512) / 1024 = 12, so "1.2
    // KB".
    const std::uint64_t t = (n * 10 + unit / 2) / unit;
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
  };
  if (bytes >= kMega) return tenths(bytes, kMega) + " MB";
  if (bytes >= kKilo) return tenths(bytes, kKilo) + " KB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// A size limit in the unit that shows it whole: "64 MB", "2 KB", "1500 bytes".
std::string size_text(std::uint64_t bytes) {
  if (bytes >= kMega && bytes % kMega == 0) return std::to_string(bytes / kMega) + " MB";
  if (bytes >= kKilo && bytes % kKilo == 0) return std::to_string(bytes / kKilo) + " KB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// How far a page came before its connection ended, and how it ended: "broke off after 1.2 KB of 12.0 KB
// (the connection closed before the end)".
std::string broken_off_words(const TransferOutcome& outcome) {
  std::string words = "broke off after " + bytes_read(outcome.bytes_received);
  // "of" is added only when the announced size exceeds what came, so an unknown (zero) announced
  // size is left out.
  if (outcome.announced_bytes > outcome.bytes_received) words += " of " + bytes_read(outcome.announced_bytes);
  if (outcome.failure == TransferFailure::kConnectionReset) {
    words += " (the connection was reset)";
  } else if (outcome.chunked) {
    words += " (the connection closed before the last chunk)";
  } else {
    words += " (the connection closed before the end)";
  }
  return words;
}

std::string failure_sentence(const TransferOutcome& outcome, const SearchService& service) {
  if (platform::broke_off(outcome.failure)) return broken_off_words(outcome);
  std::string words = platform::failure_words(outcome.failure);
  if (outcome.failure == TransferFailure::kDeadline) {
    // Whole seconds only: 1500 ms reads "1 s" here.
    words += " after " + std::to_string(service.page_limits.deadline.count() / 1000) + " s";
  } else if (outcome.failure == TransferFailure::kOther && !outcome.detail.empty()) {
    words += " (" + outcome.detail + ")";
  }
  return words;
}

std::string status_text(int status) { return "HTTP " + std::to_string(status); }

void set(RunReport& report, Verdict verdict, std::string reason) {
  report.verdict = verdict;
  report.reason = std::move(reason);
}

// A page of 2xx that stopped arriving when a time limit struck.
bool cut_off_by_time(const TransferOutcome& outcome) {
  // Both time limits count, but only on a 2xx answer; a time-out before any such response is a
  // plain failure.
  return (outcome.failure == TransferFailure::kDeadline ||
          outcome.failure == TransferFailure::kIdleTimedOut) &&
         outcome.success_status();
}

// A page of 2xx whose connection ended before it did, after some of it came.
bool broken_off_midway(const TransferOutcome& outcome, const Text& page) {
  // A connection that broke off before any byte of the page came is not treated as cut short.
  return platform::broke_off(outcome.failure) && outcome.success_status() && !page.empty();
}

// A page of 2xx that came in part: its words are those of the part, and the run says it was cut short.
bool cut_short(const TransferOutcome& outcome, const Text& page) {
  return cut_off_by_time(outcome) || broken_off_midway(outcome, page);
}

// "60 s", "0.5 s".
std::string seconds_text(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  // 1500 ms gives 15, so "1.5 s"; 500 ms gives "5", padded to "05", so "0.5 s".
  std::string tenths = std::to_string((ms + 50) / 100);
  if (tenths.size() < 2) tenths.insert(0, "0");
  return tenths.substr(0, tenths.size() - 1) + "." + tenths.back() + " s";
}

// Says which proxy a page's failure was met through: with several in turn, "the proxy" alone blames none.
void name_proxy(PageReport& page) {
  constexpr std::string_view kProxy = "proxy ";
  // A reason that begins with "proxy " gets the shown proxy inserted after that word. Any other
  // reason gets the proxy in parentheses at the end.
  if (page.reason.starts_with(kProxy)) {
    page.reason.insert(kProxy.size(), page.proxy + " ");
  } else {
    page.reason += " (through the proxy " + page.proxy + ")";
  }
}

// Every status other than ok and no_keywords means the page was not fetched.
bool is_failed(PageStatus status) { return status != PageStatus::kOk && status != PageStatus::kNoKeywords; }

}  // namespace

// A clean 2xx fetch is not read here. This lets the highlight method scan such a page in pieces
// without ever joining it.
bool search_page_read_by_verdict(const TransferOutcome& outcome) {
  // A failed fetch asks whether some of the page came; an answer other than 2xx, whether it is a person
  // check.
  return outcome.failure != TransferFailure::kNone || !outcome.success_status();
}

bool search_page_usable(RunReport& report, const Text& page, const SearchService& service,
                        std::size_t question_bytes) {
  const TransferOutcome& outcome = report.search;
  if (outcome.failure == TransferFailure::kNotSent) {
    // Comparing the question's length tells a question too long for the address apart from any
    // other refusal.
    if (question_bytes > longest_question_bytes()) {
      set(report, Verdict::kNotSent,
          "the question is " + std::to_string(question_bytes) +
              " bytes in GBK; the search address allows at most " + std::to_string(longest_question_bytes()));
    } else {
      set(report, Verdict::kNotSent, "the search page was not requested: " + outcome.detail);
    }
    return false;
  }
  // Checked before any transfer failure, so a redirect to verification reads as blocked even when
  // the fetch then failed.
  if (const auto location = verification_redirect(outcome.redirects)) {
    set(report, Verdict::kBlocked, "the service redirected to a verification page (" + *location + ")");
    return false;
  }
  if (outcome.failure == TransferFailure::kTooLarge) {
    // Nothing of it is used: the page counts as not fetched, whatever arrived before the limit.
    report.page_fetched = false;
    set(report, Verdict::kUnreachable,
        "the search page from " + report.host + " is larger than the size limit of " +
            size_text(service.page_limits.max_bytes));
    return false;
  }
  // Failures that only cut a 2xx page short pass through, with words taken from what came. A
  // deadline that struck before any response makes the page unreachable.
  if (outcome.failure != TransferFailure::kNone && !cut_short(outcome, page)) {
    set(report, Verdict::kUnreachable,
        "could not fetch the search page from " + report.host + ": " + failure_sentence(outcome, service));
    return false;
  }
  if (outcome.responded() && !outcome.success_status()) {
    // Decides between blocked and http_error for any answer outside 2xx.
    if (is_verification_page(page)) {
      set(report, Verdict::kBlocked,
          "the service answered with a verification page (" + status_text(outcome.status) + ")");
    } else {
      set(report, Verdict::kHttpError, "the search page came with " + status_text(outcome.status));
    }
    return false;
  }
  // The verdict is left as it was, kNoResults for a fresh report, for the method to settle.
  return true;
}

void judge_empty_search_page(RunReport& report, const Text& page, std::string_view nothing) {
  // Checked first, so a page that broke off is blamed on the connection even when its text is
  // empty or looks like a person check.
  if (platform::broke_off(report.search.failure)) {
    set(report, Verdict::kUnreachable,
        "the search page from " + report.host + " " + broken_off_words(report.search) +
            ", and what came holds no " + std::string(nothing));
  } else if (is_verification_page(page)) {
    set(report, Verdict::kBlocked, "the service answered with a verification page");
  } else if (page.empty()) {
    set(report, Verdict::kNoResults, "the search page was empty");
  } else {
    set(report, Verdict::kNoResults, "the search page holds no " + std::string(nothing));
  }
}

void judge_cut_off_search_page(RunReport& report, const SearchService& service) {
  const TransferOutcome& outcome = report.search;
  // Only ok and no_results can become cut_off; blocked, partial and the rest stay as judged.
  if (!verdict_answered(report.verdict)) return;
  // Needs page text: a page that broke off with nothing read keeps the verdict it already has.
  if (platform::broke_off(outcome.failure) && outcome.success_status() && report.page_fetched) {
    set(report, Verdict::kCutOff, "the search page from " + report.host + " " + broken_off_words(outcome));
    return;
  }
  if (!cut_off_by_time(outcome)) return;
  const std::string limit = outcome.failure == TransferFailure::kDeadline
                                ? "after " + seconds_text(service.page_limits.deadline)
                                : "when nothing more arrived";
  set(report, Verdict::kCutOff,
      "the search page from " + report.host + " was cut off " + limit + ", " +
          bytes_read(outcome.bytes_received) + " read");
}

void judge_question_page(PageReport& page, const TransferOutcome& outcome, const Text& proxy,
                         std::uint64_t size_limit) {
  const bool proxy_given = !proxy.empty();
  // page.proxy holds the shown form; the original text is used only to see whether a proxy was
  // given.
  page.proxy = proxy_given ? shown_proxy(proxy) : Text();
  page.reason.clear();
  page.failure = outcome.failure;
  page.http_status = outcome.status;
  // Only kNone goes on to the status checks below; every failure returns with its own status.
  switch (outcome.failure) {
    case TransferFailure::kNone:
      break;
    case TransferFailure::kDeadline:
      page.status = PageStatus::kTimedOut;
      page.reason = outcome.detail.empty() ? "timed out" : "timed out: " + outcome.detail;
      if (proxy_given) name_proxy(page);
      return;
    case TransferFailure::kNotSent:
      // Here kNotSent means the link itself was refused, for instance for a control byte, so it
      // counts as an error of the page.
      page.status = PageStatus::kHttpError;
      page.reason = "bad link: " + outcome.detail;
      return;
    case TransferFailure::kTooLarge:
      page.status = PageStatus::kUnreachable;
      page.reason = "larger than the size limit of " + size_text(size_limit);
      return;
    default:
      // Through a proxy, every connection this end makes is the one to the proxy.
      page.status = proxy_given ? PageStatus::kProxyFailed : PageStatus::kUnreachable;
      page.reason = platform::broke_off(outcome.failure) ? broken_off_words(outcome)
                                                         : platform::failure_words(outcome.failure);
      if (proxy_given) name_proxy(page);
      return;
  }
  const int status = outcome.status;
  // Through a proxy, these four statuses are blamed on the proxy. Without one, a 502 is the page's
  // http_error.
  if (proxy_given && (status == 407 || status == 502 || status == 503 || status == 504)) {
    page.status = PageStatus::kProxyFailed;
    page.reason = "the proxy " + page.proxy + " answered " + status_text(status);
  } else if (outcome.responded() && !outcome.success_status()) {
    page.status = PageStatus::kHttpError;
    page.reason = "the page came with " + status_text(status);
  } else {
    // ok only when at least one keyword came; a 2xx page without keywords is no_keywords.
    page.status = page.keywords > 0 ? PageStatus::kOk : PageStatus::kNoKeywords;
  }
}

ProxyTextProblem proxy_text_problem(const Text& proxy) {
  // "：" in GBK, found where a character begins.
  if (search(proxy, "\xA3\xBA") != -1) return ProxyTextProblem::kFullWidthColon;
  std::string_view text(proxy);
  if (const auto scheme = text.find("://"); scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
  text = text.substr(0, text.find('/'));
  const auto colon = text.rfind(':');
  // No colon at all, or a ']' after the last colon, as in a bracketed address with no port, means
  // there is no port to judge.
  if (colon == std::string_view::npos || text.find(']', colon) != std::string_view::npos)
    return ProxyTextProblem::kNone;
  const std::string_view port = text.substr(colon + 1);
  if (port.empty()) return ProxyTextProblem::kNone;
  std::uint64_t value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return ProxyTextProblem::kNone;
    // Capped at 1 << 20 so that a long run of digits cannot overflow yet still reads as past
    // 65535.
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), 1u << 20);
  }
  // Only the upper bound is judged: "h:70000" is out of range, while "h:0" is not reported.
  return value > 65535 ? ProxyTextProblem::kPortOutOfRange : ProxyTextProblem::kNone;
}

void judge_keyword_run(RunReport& report, const Text& proxy) {
  const auto& pages = report.pages;
  const auto failed =
      std::count_if(pages.begin(), pages.end(), [](const PageReport& p) { return is_failed(p.status); });
  const std::string count = std::to_string(pages.size());
  // Words with no failed page give ok. Words alongside failed pages give partial, with the first
  // failure's reason quoted.
  if (report.words_appended > 0) {
    if (failed == 0) {
      set(report, Verdict::kOk, "");
      return;
    }
    // The words of the pages that came are kept, but the answer must not pass for a whole one.
    const auto first =
        std::find_if(pages.begin(), pages.end(), [](const PageReport& p) { return is_failed(p.status); });
    set(report, Verdict::kPartial,
        std::to_string(failed) + " of " + count + " question pages could not be fetched (" + first->reason +
            ")");
    return;
  }
  // Every page failed: the statuses decide whether the proxy, the pages' answers or the network is
  // blamed.
  if (!pages.empty() && static_cast<std::size_t>(failed) == pages.size()) {
    const std::string first = pages.front().reason;
    const bool all_proxy = std::all_of(pages.begin(), pages.end(), [](const PageReport& p) {
      // Time-outs count with proxy failures here, as long as every page also went through a proxy.
      return p.status == PageStatus::kProxyFailed || p.status == PageStatus::kTimedOut;
    });
    const bool all_http = std::all_of(pages.begin(), pages.end(),
                                      [](const PageReport& p) { return p.status == PageStatus::kHttpError; });
    // The proxies that failed, each once, in the order the pages met them: with several in turn, the
    // reason names them all, not the last one asked.
    std::vector<Text> proxies;
    for (const PageReport& p : pages) {
      // Duplicates are dropped and first-seen order is kept.
      if (std::find(proxies.begin(), proxies.end(), p.proxy) == proxies.end()) proxies.push_back(p.proxy);
    }
    const bool all_through_proxy =
        std::none_of(pages.begin(), pages.end(), [](const PageReport& p) { return p.proxy.empty(); });
    if (all_proxy && all_through_proxy) {
      // The hint looks at the text as typed; the reason shows it without its password.
      report.proxy_problem = proxy_text_problem(proxy);
      std::string reason = proxies.size() == 1 ? "the proxy " : "the proxies ";
      for (std::size_t i = 0; i < proxies.size(); ++i) reason += (i > 0 ? ", " : "") + proxies[i];
      reason += " failed for all " + count + " question pages (" + first + ")";
      if (report.proxy_problem == ProxyTextProblem::kFullWidthColon) {
        reason += "; its colon is the full-width \xA3\xBA, where HOST:PORT takes ':'";
      } else if (report.proxy_problem == ProxyTextProblem::kPortOutOfRange) {
        reason += "; its port is past 65535";
      }
      set(report, Verdict::kProxyFailed, reason);
    } else if (all_http) {
      set(report, Verdict::kHttpError, "all " + count + " question pages failed (" + first + ")");
    } else {
      set(report, Verdict::kUnreachable,
          "none of the " + count + " question pages could be fetched (" + first + ")");
    }
    return;
  }
  // Reached when some page came but none gave a keyword, and also when there are no pages at all.
  std::string reason = "the question pages hold no keywords";
  // For example, "(2 of 5 could not be fetched)" when the other three came without keywords.
  if (failed > 0) reason += " (" + std::to_string(failed) + " of " + count + " could not be fetched)";
  set(report, Verdict::kNoResults, reason);
}

}  // namespace lexomir
