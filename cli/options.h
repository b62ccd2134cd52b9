#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/encoding.h"
#include "segmentation/search_service.h"

namespace lexomir {

enum class CliMethod { kHighlight, kKeywords };
enum class OutputFormat { kPlain, kJsonLines, kCsv };

// Between the questions of a batch, unless --delay says otherwise: one request a second, give or take,
// is what a person clicking through results would send, and it keeps the service from taking the batch
// for a robot.
inline constexpr double kDefaultBatchDelaySeconds = 1.0;
inline constexpr int kMaxJobs = 16;
inline constexpr int kMaxRetries = 10;

struct CliOptions {
  CliMethod method = CliMethod::kKeywords;  // as the window starts: the question-keyword radio button
  std::string host = kDefaultSearchHost;
  // The proxy box's text, one per -x (and per line of --proxy-file); none connects directly. Question
  // pages take them in turn.
  std::vector<std::string> proxies;
  std::vector<std::string> proxy_files;
  TerminalEncoding encoding = TerminalEncoding::kUtf8;
  OutputFormat format = OutputFormat::kPlain;
  std::string output;  // a file instead of standard output
  bool resume = false;
  std::vector<std::string> inputs;  // files of questions, one per line
  int jobs = 1;
  std::optional<double> delay_seconds;  // kDefaultBatchDelaySeconds for batches when not given
  int retries = 0;
  std::optional<int> timeout_seconds;          // question pages
  std::optional<int> connect_timeout_seconds;  // question pages
  PageFetchLimits page_limits;                 // every page: deadline (search page) and size
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> texts;  // one question each, "-" for standard input; none means standard input
};

struct ParsedOptions {
  CliOptions options;
  std::string error;  // one line saying what was wrong; empty when the arguments were understood
};

// The arguments after the program name, the way getopt_long reads them: combined short options ("-qh"),
// "--name=value", "--" ends the options, options and texts in any order.
ParsedOptions parse_options(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace lexomir
