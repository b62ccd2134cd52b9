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
};

RunReport run_highlight_method(WindowOperations& window, const SearchService& service = {});
RunReport run_keyword_method(WindowOperations& window, const SearchService& service = {},
                             const MethodHooks& hooks = {});

}  // namespace lexomir
