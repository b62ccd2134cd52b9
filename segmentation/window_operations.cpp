/*
 * Default bodies: a word is looked for in freshly read result text; the run outcome is ignored.
 */
#include "segmentation/window_operations.h"

#include "text/primitives.h"

namespace lexomir {

bool WindowOperations::result_contains(const Text& word) { return search(read_result_text(), word) != -1; }

void WindowOperations::show_run_outcome(const RunReport&) {}

}  // namespace lexomir
