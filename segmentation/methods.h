#pragma once
// The two segmentation methods. Each runs to its end on the calling thread (a method thread of its own in
// the window), touches the window only through WindowOperations and always leaves the button idle again.
#include <functional>

#include "segmentation/run_report.h"
#include "segmentation/search_service.h"
#include "segmentation/window_operations.h"

namespace lexomir {

struct MethodHooks {
  // Called after each question page with (links done, links in all); may be empty.
  std::function<void(int, int)> on_link_done;
  // Called after each question page with its report, before the next link's proxy is read; may be empty.
  std::function<void(const PageReport&)> on_page_done;
  // Called after each question page with its report, after on_page_done; true asks the same link again,
  // through the proxy that the proxy box gives next. May be empty (a page is asked once).
  std::function<bool(const PageReport&)> ask_again;
  // The highlight method leaves its fragments in the report.
  bool keep_fragments = false;
};

RunReport run_highlight_method(WindowOperations& window, const SearchService& service = {},
                               const MethodHooks& hooks = {});
RunReport run_keyword_method(WindowOperations& window, const SearchService& service = {},
                             const MethodHooks& hooks = {});

}  // namespace lexomir
