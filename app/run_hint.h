#pragma once
// One short Chinese sentence for a run that left no words: why, so that "no words" and "no answer" never
// look alike in the window.
#include <QString>

#include "segmentation/run_report.h"

namespace lexomir::ui {

// Empty for a run that ended ok.
QString run_hint(const RunReport& report);

}  // namespace lexomir::ui
