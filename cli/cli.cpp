/*
 * Runs one lexomir-cli invocation from arguments to exit status. Every check that can fail
 * (options, keyword file, proxies, input file encodings, each argument question) comes before the
 * first request. Answers then flow from run_batch into either an AnswerStore on the --output file
 * or a StreamSink on out. The tally decides the exit status. Each early exit goes through say(),
 * so the returned code is kExitUsage or kExitFailed and the message is escaped in the chosen
 * encoding.
 */
#include "cli/cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>

#include "batch/answer_store.h"
#include "batch/answer_writer.h"
#include "batch/proxy_pool.h"
#include "batch/question_source.h"
#include "batch/runner.h"
#include "batch/terminal_text.h"
#include "cli/input_files.h"
#include "cli/keyword_file.h"
#include "cli/line_printer.h"
#include "cli/options.h"
#include "cli/progress_bar.h"
#include "cli/proxy_list.h"
#include "cli/summary.h"
#include "cli/terminal_reporter.h"
#include "lexomir/version.h"
#include "text/codepage.h"

namespace lexomir {

namespace {

constexpr char kProgram[] = "lexomir-cli: ";

// Every message can carry what a user typed or a file held (a file name, a --host, a line): a terminal
// must show it, not obey it.
void say(std::ostream& err, TerminalEncoding encoding, const std::string& message) {
  err << kProgram << escape_controls(message, encoding) << '\n';
}

int usage_error(std::ostream& err, TerminalEncoding encoding, const std::string& message) {
  say(err, encoding, message + " (see --help)");
  return kExitUsage;
}

int failure(std::ostream& err, TerminalEncoding encoding, const std::string& message) {
  say(err, encoding, message);
  return kExitFailed;
}

const char* encoding_name(TerminalEncoding encoding) {
  return encoding == TerminalEncoding::kGbk ? "GBK" : "UTF-8";
}

// Only meaningful because run_cli clears errno first: the strerror text is added only when
// something during this run set errno, and with errno at 0 the suffix is empty.
std::string system_error() { return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string(); }

// Each record written and flushed as it comes, so that a reader of the stream sees every answer at once.
class StreamSink final : public AnswerSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  // The return is the stream's state after the flush, so a failed write (a closed pipe, a full
  // disk) shows up at the very record that hit it.
  bool put(const AnswerOut& answer) override {
    out_ << answer.record << std::flush;
    return static_cast<bool>(out_);
  }

 private:
  std::ostream& out_;
};

}  // namespace

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            bool err_is_terminal, BatchStop* stop, const std::vector<std::string>* names) {
  errno = 0;
  ParsedOptions parsed = parse_options(args);
  // Read before the error check, so even a parse error is escaped under whatever encoding
  // parse_options settled on.
  const TerminalEncoding encoding = parsed.options.encoding;
  if (!parsed.error.empty()) return usage_error(err, encoding, parsed.error);
  // Only the file names are taken from the UTF-8 parse; everything else stays as parsed from args.
  if (names != nullptr) take_file_names(parsed.options, parse_options(*names));
  const CliOptions& options = parsed.options;
  // Help and version can both be asked for, in which case both are printed. A failed write to out
  // is exit 1, not 0.
  if (options.help || options.version) {
    if (options.help) out << kUsage;
    if (options.version) out << "lexomir-cli " << kVersion << "\n" << kVersionNotice;
    out << std::flush;
    return out ? kExitOk : failure(err, encoding, "cannot write to standard output" + system_error());
  }

  // A summary run returns here, before any keyword file, proxy list or input is read.
  if (!options.summary.empty()) return run_summary(options, out, err);

  std::string error;
  std::optional<TextArray> keywords;
  if (!options.keywords_file.empty()) {
    keywords = read_keyword_file(options.keywords_file, options.encoding, error);
    if (!keywords) return usage_error(err, encoding, error);
  }
  const std::optional<std::vector<Text>> proxies = read_proxies(options, error);
  if (!proxies) return usage_error(err, encoding, error);
  if (std::string fault = input_encoding_fault(options.inputs, options.encoding); !fault.empty())
    return usage_error(err, encoding, fault);
  // QuestionSource reports a fault through error, not by its result, so error is checked right
  // after construction.
  QuestionSource source(options.inputs, options.texts, in, error);
  if (!error.empty()) return usage_error(err, encoding, error);
  // Every argument is checked before the first request, so a usage error never leaves half a batch done.
  for (const RawQuestion& question : source.arguments()) {
    if (!question_to_gbk(question.text, options.encoding)) {
      std::string message = question.where + " is not valid " + encoding_name(options.encoding);
      // The GBK hint appears only when UTF-8 was chosen and the same bytes would be valid GBK.
      if (options.encoding == TerminalEncoding::kUtf8 && is_valid_gbk(question.text)) {
        message += "; if it is GBK, say --encoding gbk";
      }
      return usage_error(err, encoding, message);
    }
  }

  const std::unique_ptr<AnswerWriter> writer =
      make_answer_writer(options.format, options.encoding, options.cut, keywords.value_or(TextArray{}));
  std::optional<AnswerStore> store;
  StreamSink stream(out);
  AnswerSink* answers = &stream;
  // With --output the store is the sink and the writer's head is not written here. Without it, the
  // head goes to out at once.
  if (!options.output.empty()) {
    store.emplace(options.output, options, *writer, options.resume);
    switch (store->open(error)) {
      case AnswerStore::Opened::kOk:
        break;
      // A busy or refused output file is a usage-class exit (2), but its message gets no "(see
      // --help)" suffix. A failed open is exit 1.
      case AnswerStore::Opened::kBusy:
      case AnswerStore::Opened::kRefused:
        say(err, encoding, error);
        return kExitUsage;
      case AnswerStore::Opened::kFailed:
        return failure(err, encoding, error);
    }
    // store lives to the end of run_cli, so this pointer stays valid through run_batch.
    answers = &*store;
  } else {
    out << writer->head() << std::flush;
  }

  ProxyPool pool(*proxies);
  LinePrinter printer(err, err_is_terminal);
  ProgressBar progress(printer, err_is_terminal && !options.quiet, source.total());
  TerminalReporter reporter(printer, progress, options.quiet, encoding);
  // A copy, so the keywords read from the file reach the batch as target_keywords without changing
  // options.
  CliOptions batch_options = options;
  if (keywords) batch_options.target_keywords = *keywords;
  const BatchSettings settings{batch_options, reporter, pool, *writer, store ? store->stored() : nullptr,
                               stop};
  BatchOutcome outcome = run_batch(settings, source, *answers);
  progress.finish();

  if (outcome.output_lost) {
    return failure(
        err, encoding,
        "cannot write to " +
            (options.output.empty() ? std::string("standard output") : "'" + options.output + "'") +
            system_error());
  }
  // finish is told whether the batch ran to its end (stopped is empty) or stopped early.
  if (store && !store->finish(outcome.stopped.empty(), error)) return failure(err, encoding, error);
  if (!options.quiet) {
    if (!outcome.stopped.empty()) say(err, encoding, outcome.stopped);
    // The summary is said only when more than one question was counted. For example, one argument
    // asked once gives 1 and no summary; two give 2 and one.
    if (outcome.tally.asked() + outcome.tally.kept + outcome.tally.unreadable + outcome.tally.skipped > 1) {
      say(err, encoding, outcome.tally.summary());
    }
  }
  return outcome.tally.exit_status();
}

}  // namespace lexomir
