#pragma once
// What a run saw and how it ended. The result box keeps exactly what the methods put there; this travels
// beside it so that a failure never reads as "no words". The window shows it as a hint, lexomir-cli prints
// it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/transfer_outcome.h"
#include "text/text.h"

namespace lexomir {

enum class Verdict {
  kOk,           // at least one word
  kNoResults,    // the page came whole and holds nothing to take
  kBlocked,      // the service answered with a person check, or sent the user to one
  kHttpError,    // the search page came with a status of 400 or more
  kUnreachable,  // no search page (or none of the question pages, when they go direct)
  kNotSent,      // the question is too long for the request path
  kProxyFailed,  // every question page failed through the proxy
  kCutOff,       // a time limit cut the search page off; its words are those of the bytes that arrived
  kPartial,      // words came, but some question pages failed: the words are not all there are
};

// A proxy text the system library would take at its word but that cannot name a proxy as typed.
enum class ProxyTextProblem {
  kNone,
  kFullWidthColon,  // "192.168.1.1：80", as a Chinese input method types it
  kPortOutOfRange,  // a port past 65535
};

enum class PageStatus { kOk, kNoKeywords, kTimedOut, kProxyFailed, kHttpError, kUnreachable };

// The words lexomir-cli prints: "ok", "no_results", "blocked", ...
std::string_view verdict_name(Verdict verdict);
std::string_view page_status_name(PageStatus status);
// Whether a question with this verdict was answered truthfully (its words, or none because there are none).
bool verdict_answered(Verdict verdict);

// One question page of the keyword method.
struct PageReport {
  Text url;  // as requested, "http://" put in front where the link had no scheme
  PageStatus status = PageStatus::kNoKeywords;
  int keywords = 0;    // items of its keywords text
  TextArray words;     // those items, in order, appended or not
  std::string reason;  // empty when ok or no_keywords
  platform::TransferFailure failure = platform::TransferFailure::kNone;
  int http_status = 0;  // the page's status; 0 when no response came
  Text proxy;           // the proxy it went through, as it may be shown (no password); empty when direct
};

struct RunReport {
  Verdict verdict = Verdict::kNoResults;
  std::string reason;                // one plain sentence; empty when ok
  platform::TransferOutcome search;  // the search page's fetch
  std::string host;                  // whom the search page was asked of

  bool page_fetched = false;  // the search page text was not empty
  int fragments = 0;          // highlighted fragments found
  int links = 0;              // question links found
  int links_done = 0;         // question pages requested
  int timeouts = 0;           // question pages that timed out
  int words_appended = 0;
  std::vector<PageReport> pages;
  // Every highlighted fragment in page order, duplicates included; kept only when asked for, since on a
  // large page it is as large as the page.
  TextArray fragment_list;
  // What is wrong with the proxy text when every question page failed through it, for the hint.
  ProxyTextProblem proxy_problem = ProxyTextProblem::kNone;
};

}  // namespace lexomir
