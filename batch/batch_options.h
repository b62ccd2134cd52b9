#pragma once
// What a batch is asked to do: the method, the service, the pace and the format of its answers. Both front
// ends fill these in, lexomir-cli from its arguments.
#include <optional>
#include <string>

#include "batch/encoding.h"
#include "segmentation/search_service.h"
#include "text/text.h"

namespace lexomir {

enum class BatchMethod { kHighlight, kKeywords };
enum class OutputFormat { kPlain, kJsonLines, kCsv };

// Between the questions of a batch, unless --delay says otherwise: one request a second, give or take,
// is what a person clicking through results would send, and it keeps the service from taking the batch
// for a robot.
inline constexpr double kDefaultBatchDelaySeconds = 1.0;
inline constexpr int kMaxJobs = 16;
inline constexpr int kMaxRetries = 10;

struct BatchOptions {
  BatchMethod method = BatchMethod::kKeywords;  // as the window starts: the question-keyword radio button
  std::string host = kDefaultSearchHost;
  TerminalEncoding encoding = TerminalEncoding::kUtf8;
  OutputFormat format = OutputFormat::kPlain;
  // --cut: every fragment the search page highlighted, with its tier and count, beside the result (plain) or
  // instead of its words (csv). The result keeps the rule that hides a part once the whole is in it; this is
  // how the engine really cut the question.
  bool cut = false;
  // --keywords: the target keywords (GBK) each answer says it kept whole, cut apart or did not highlight.
  TextArray target_keywords;
  int jobs = 1;
  std::optional<double> delay_seconds;  // kDefaultBatchDelaySeconds for batches when not given
  int retries = 0;
  bool retry_blocked = false;                  // a resumed batch asks its blocked questions again
  std::optional<int> timeout_seconds;          // question pages
  std::optional<int> connect_timeout_seconds;  // question pages
  PageFetchLimits page_limits;                 // every page: deadline (search page) and size
};

}  // namespace lexomir
