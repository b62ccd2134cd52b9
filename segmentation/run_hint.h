#pragma once
// One short Chinese sentence for a run that left no words: why, so that "no words" and "no answer" never
// look alike in a window. UTF-8, so that every window toolkit can show it.
#include <string>

#include "segmentation/run_report.h"

namespace lexomir {

// Empty for a run that ended ok.
std::string run_hint(const RunReport& report);

}  // namespace lexomir
