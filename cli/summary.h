#pragma once
// lexomir-cli --summary FILE: what the cuts of a batch's answer file say, as the tables 目标关键词 and 词频.
#include <iosfwd>

#include "cli/options.h"

namespace lexomir {

// Reads the JSON Lines or CSV answers at options.summary (of a finished, stopped or resumed run), counts the
// answered titles and says the others on err. The exit status: 0, or 2 when the file is no answer file.
int run_summary(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lexomir
