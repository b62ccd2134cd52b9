#pragma once
// A JSON Lines record read back into the answer it was written from, for a front end that shows a batch
// again after it was closed: the words, the result, the status, the pages and the fragments with their
// counts. The fragments' page order is not kept by the record, only their order of first appearance.
#include <optional>
#include <string_view>

#include "batch/answer.h"

namespace lexomir {

// Nothing when the line is no record of the JSON Lines writer.
std::optional<Answer> answer_from_record(std::string_view line);

}  // namespace lexomir
