#pragma once
// How a run ends, decided from what the web layer saw and what the pages held. The methods call these at
// the points where the silent rules would otherwise end a run with nothing to show for it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "segmentation/run_report.h"
#include "segmentation/search_service.h"

namespace lexomir {

// Before any word is taken from the search page (report.search filled in): false, with the verdict and its
// reason in report, when the page must give no words: not sent, not fetched, a person check or a redirect
// to one, an answer other than 2xx, the size limit met. A 2xx page that a time limit cut off, or whose
// connection ended after some of it came, is usable: its words are those of the bytes that arrived.
// It reads the page's text only where search_page_read_by_verdict says so; elsewhere any text may stand in.
bool search_page_usable(RunReport& report, const Text& page, const SearchService& service,
                        std::size_t question_bytes);
// Whether search_page_usable reads the page's text for this outcome: a page in pieces need be joined only
// then.
bool search_page_read_by_verdict(const platform::TransferOutcome& outcome);

// A usable search page that held nothing to take: no results, unless it is a check or it broke off.
// nothing: what was missing, for the reason ("highlighted fragment", "question link").
void judge_empty_search_page(RunReport& report, const Text& page, std::string_view nothing);

// Once the words are taken: a search page that a time limit cut off, or whose connection ended midway, gave
// what had arrived, and the run says it was cut off whatever those words were, unless it failed in a way of
// its own. Either way the answer is not a whole one, so that it is asked again.
void judge_cut_off_search_page(RunReport& report, const SearchService& service);

// A question page's status from its transfer; proxy: the proxy box's text it went through, empty when direct;
// size_limit: the byte cap it was fetched with.
void judge_question_page(PageReport& page, const platform::TransferOutcome& outcome, const Text& proxy,
                         std::uint64_t size_limit);

// What is wrong with a proxy text ("HOST:PORT"), when something plainly is; the text itself is passed on as
// typed all the same.
ProxyTextProblem proxy_text_problem(const Text& proxy);

// The keyword method's verdict once every link is done (the search page held at least one link).
// proxy: the proxy box's text as last read, for telling what is wrong with it.
void judge_keyword_run(RunReport& report, const Text& proxy);

}  // namespace lexomir
