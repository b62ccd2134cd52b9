#include "cli/cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <unordered_map>

#include "batch/answer_writer.h"
#include "batch/proxy_pool.h"
#include "batch/question_source.h"
#include "batch/runner.h"
#include "cli/input_files.h"
#include "cli/line_printer.h"
#include "cli/options.h"
#include "cli/progress_bar.h"
#include "cli/proxy_list.h"
#include "cli/terminal_reporter.h"
#include "lexomir/version.h"
#include "text/codepage.h"

namespace lexomir {

namespace {

constexpr char kProgram[] = "lexomir-cli: ";

int usage_error(std::ostream& err, const std::string& message) {
  err << kProgram << message << " (see --help)\n";
  return kExitUsage;
}

int failure(std::ostream& err, const std::string& message) {
  err << kProgram << message << '\n';
  return kExitFailed;
}

const char* encoding_name(TerminalEncoding encoding) {
  return encoding == TerminalEncoding::kGbk ? "GBK" : "UTF-8";
}

std::string system_error() { return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string(); }

// Each record written and flushed as it comes, so that a reader of the stream sees every answer at once.
class StreamSink final : public AnswerSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  bool put(const AnswerOut& answer) override {
    out_ << answer.record << std::flush;
    return static_cast<bool>(out_);
  }

 private:
  std::ostream& out_;
};

// A file of answers being resumed: what it already holds, and the file mended so that a record cut off by
// a crash is gone before anything is appended.
struct ResumedFile {
  std::vector<StoredAnswer> answers;
  bool fresh = true;  // no answers yet: the file begins with the format's head
};

std::optional<ResumedFile> open_for_resume(const CliOptions& options, std::string& error) {
  ResumedFile resumed;
  std::ifstream in(options.output, std::ios::binary);
  if (!in) return resumed;  // nothing to resume from yet
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  std::size_t complete = 0;
  resumed.answers = read_stored_answers(options.format, text, complete);
  resumed.fresh = complete == 0;
  if (complete < text.size()) {
    std::error_code failed;
    std::filesystem::resize_file(options.output, complete, failed);
    if (failed) {
      error = "cannot mend '" + options.output + "': " + failed.message();
      return std::nullopt;
    }
  }
  return resumed;
}

// After a resumed batch: one answer per question, in input order, the latest for each; answers of questions
// this batch did not name stay, after them. Written beside the file and renamed into place, so that a crash
// here leaves the file as it was.
bool rewrite_in_order(const CliOptions& options, const AnswerWriter& writer, const ResumedFile& resumed,
                      const BatchOutcome& outcome, std::string& error) {
  std::unordered_map<std::string, std::string> latest;
  for (const StoredAnswer& stored : resumed.answers) latest[stored.key] = stored.text;
  for (const auto& [key, record] : outcome.written) latest[key] = record;
  std::string text = writer.head();
  std::unordered_map<std::string, bool> done;
  for (const auto& [key, record] : outcome.written) {
    text += latest[key];
    done[key] = true;
  }
  for (const StoredAnswer& stored : resumed.answers) {
    if (done[stored.key]) continue;
    text += latest[stored.key];
    done[stored.key] = true;
  }
  const std::string partial = options.output + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      error = "cannot write '" + partial + "'" + system_error();
      return false;
    }
  }
  if (std::rename(partial.c_str(), options.output.c_str()) != 0) {
    error = "cannot replace '" + options.output + "'" + system_error();
    return false;
  }
  return true;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            bool err_is_terminal, BatchStop* stop) {
  errno = 0;
  const ParsedOptions parsed = parse_options(args);
  if (!parsed.error.empty()) return usage_error(err, parsed.error);
  const CliOptions& options = parsed.options;
  if (options.help || options.version) {
    if (options.help) out << kUsage;
    if (options.version) out << "lexomir-cli " << kVersion << "\n";
    out << std::flush;
    return out ? kExitOk : failure(err, "cannot write to standard output" + system_error());
  }

  std::string error;
  const std::optional<std::vector<Text>> proxies = read_proxies(options, error);
  if (!proxies) return usage_error(err, error);
  if (std::string fault = input_encoding_fault(options.inputs, options.encoding); !fault.empty())
    return usage_error(err, fault);
  QuestionSource source(options.inputs, options.texts, in, error);
  if (!error.empty()) return usage_error(err, error);
  // Every argument is checked before the first request, so a usage error never leaves half a batch done.
  for (const RawQuestion& question : source.arguments()) {
    if (!question_to_gbk(question.text, options.encoding)) {
      std::string message = question.where + " is not valid " + encoding_name(options.encoding);
      if (options.encoding == TerminalEncoding::kUtf8 && is_valid_gbk(question.text)) {
        message += "; if it is GBK, say --encoding gbk";
      }
      return usage_error(err, message);
    }
  }

  const std::unique_ptr<AnswerWriter> writer = make_answer_writer(options.format, options.encoding);
  std::optional<ResumedFile> resumed;
  std::ofstream file;
  std::ostream* sink = &out;
  if (!options.output.empty()) {
    if (options.resume) {
      resumed = open_for_resume(options, error);
      if (!resumed) return failure(err, error);
    }
    file.open(options.output, std::ios::binary | (options.resume ? std::ios::app : std::ios::trunc));
    if (!file) return failure(err, "cannot write '" + options.output + "'" + system_error());
    sink = &file;
  }
  if (!resumed || resumed->fresh) *sink << writer->head() << std::flush;

  ProxyPool pool(*proxies);
  LinePrinter printer(err, err_is_terminal);
  ProgressBar progress(printer, err_is_terminal && !options.quiet, source.total());
  TerminalReporter reporter(printer, progress, options.quiet);
  StreamSink answers(*sink);
  const BatchSettings settings{options, reporter, pool, *writer, resumed ? &resumed->answers : nullptr, stop};
  BatchOutcome outcome = run_batch(settings, source, answers);
  progress.finish();

  if (outcome.output_lost) {
    return failure(
        err, "cannot write to " +
                 (options.output.empty() ? std::string("standard output") : "'" + options.output + "'") +
                 system_error());
  }
  if (resumed) {
    file.close();
    if (!rewrite_in_order(options, *writer, *resumed, outcome, error)) return failure(err, error);
  }
  if (!options.quiet) {
    if (!outcome.stopped.empty()) err << kProgram << outcome.stopped << '\n';
    if (outcome.tally.asked() + outcome.tally.kept + outcome.tally.unreadable + outcome.tally.skipped > 1) {
      err << kProgram << outcome.tally.summary() << '\n';
    }
  }
  return outcome.tally.exit_status();
}

}  // namespace lexomir
