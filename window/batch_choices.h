#pragma once
// The batch window's settings, as the user leaves them in its boxes and as a kept batch keeps them.
#include <optional>
#include <string>

#include <vector>

#include "batch/batch_options.h"
#include "text/text.h"

namespace lexomir::ui {

// The settings boxes of the batch window, as the user left them.
struct BatchChoices {
  BatchMethod method = BatchMethod::kKeywords;
  std::string proxies;  // the proxies box as typed: addresses separated by spaces, commas or semicolons
  double delay_seconds = kDefaultBatchDelaySeconds;  // the pause between titles
  int jobs = BatchOptions{}.jobs;                    // titles asked at once
  bool operator==(const BatchChoices&) const = default;
};

// The method as the window names it: "百度搜索分词" or "百度知道分词".
std::string method_caption(BatchMethod method);

// The proxies of the box in GBK, in order (none: a direct connection), or nothing with problem saying which
// one is wrong, in the window's words. The box holds the list on one line, separated by blanks, commas or
// semicolons (full-width ones too).
std::optional<std::vector<Text>> proxies_of(const std::string& typed, std::string& problem);

// The choices as a kept batch stores them, and read back; nothing when the text is not such a record.
std::string choices_record(const BatchChoices& choices);
std::optional<BatchChoices> choices_from_record(const std::string& text);

}  // namespace lexomir::ui
