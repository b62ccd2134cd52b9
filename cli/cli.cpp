#include "cli/cli.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/console_window.h"
#include "cli/encoding.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "lexomir/version.h"
#include "segmentation/methods.h"
#include "text/codepage.h"

namespace lexomir {

namespace {

constexpr char kProgram[] = "lexomir-cli: ";
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
// Asking on after this many checks in a row only deepens the block.
constexpr int kBlockedInARowLimit = 3;

// How the questions of one batch ended, for the summary and the exit status.
struct Tally {
  int ok = 0;
  int no_results = 0;
  int blocked = 0;
  int failed = 0;
  int unreadable = 0;
  int blocked_in_a_row = 0;

  void count(Verdict verdict) {
    blocked_in_a_row = verdict == Verdict::kBlocked ? blocked_in_a_row + 1 : 0;
    switch (verdict) {
      case Verdict::kOk:
        ++ok;
        break;
      case Verdict::kNoResults:
        ++no_results;
        break;
      case Verdict::kBlocked:
        ++blocked;
        break;
      default:
        ++failed;
    }
  }
  int questions() const { return ok + no_results + blocked + failed + unreadable; }
  int exit_status() const {
    if (blocked > 0) return kExitBlocked;
    if (failed > 0) return kExitFailed;
    if (unreadable > 0) return kExitUsage;
    return kExitOk;
  }
};

class Session {
 public:
  Session(const CliOptions& options, std::ostream& out, std::ostream& err, bool err_is_terminal)
      : options_(options), out_(out), err_(err), show_progress_(err_is_terminal && !options.quiet) {
    service_.host = options.host;
  }

  // The question or the proxy as the core wants it, or nothing when it is not valid in the chosen encoding.
  // A character that GBK cannot hold is sent as the converter leaves it; say so, since the answer then
  // belongs to a slightly different question.
  std::optional<Text> to_core(const std::string& input, const std::string& what) const {
    if (input.find('\0') != std::string::npos) return std::nullopt;
    if (options_.encoding == TerminalEncoding::kGbk) {
      if (!is_valid_gbk(input)) return std::nullopt;
      return input;
    }
    if (!is_valid_utf8(input)) return std::nullopt;
    Text gbk = utf8_to_gbk(input);
    if (!options_.quiet && gbk_to_utf8(gbk) != input) {
      err_ << kProgram << what << " holds characters that GBK cannot hold; they were replaced or left out\n";
    }
    return gbk;
  }

  void set_proxy(const Text& proxy) { window_.set_proxy(proxy); }

  // Runs one question, prints its line and says on standard error when it was not answered.
  Verdict run(const Text& question, const std::string& where) {
    window_.set_question(question);
    RunReport report;
    if (options_.method == CliMethod::kHighlight) {
      report = run_highlight_method(window_, service_);
    } else {
      ProgressBar bar(err_);
      MethodHooks hooks;
      if (show_progress_) hooks.on_link_done = [&bar](int done, int total) { bar.show(done, total); };
      report = run_keyword_method(window_, service_, hooks);
    }
    if (options_.json) {
      print_json(question, report);
    } else {
      print_plain();
    }
    if (!verdict_answered(report.verdict)) {
      say(where + ": " + std::string(verdict_name(report.verdict)) + ": " + to_terminal(report.reason));
    }
    return report.verdict;
  }

  // A line that cannot be asked still gets its output line, so the answers stay paired with the questions.
  void skip(const std::string& reason) {
    if (options_.json) {
      out_ << "{\"question\": null, \"words\": [], \"result\": \"\", \"fetched\": false, \"links\": 0, "
              "\"timeouts\": 0, \"status\": \"unreadable\", \"reason\": "
           << json_string(reason) << ", \"error\": " << json_string(reason) << "}\n";
    } else {
      out_ << '\n';
    }
    out_ << std::flush;
  }

  void say(const std::string& line) const {
    if (!options_.quiet) err_ << kProgram << line << '\n';
  }

  void summarise(const Tally& tally) const {
    if (tally.questions() < 2) return;
    std::string line = std::to_string(tally.questions()) + " questions: " + std::to_string(tally.ok) +
                       " ok, " + std::to_string(tally.no_results) + " no results, " +
                       std::to_string(tally.blocked) + " blocked, " + std::to_string(tally.failed) +
                       " failed";
    if (tally.unreadable > 0) line += ", " + std::to_string(tally.unreadable) + " unreadable";
    say(line);
  }

  // False once standard output has refused a write: nothing after it would reach the reader.
  bool output_ok() const { return static_cast<bool>(out_); }

 private:
  std::string to_terminal(const Text& text) const {
    const std::string shown = options_.encoding == TerminalEncoding::kGbk ? text : gbk_to_utf8(text);
    return escape_controls(shown, options_.encoding);
  }

  void print_plain() {
    // One line per question, so a line break inside a word would break the pairing with the input.
    Text line = window_.result();
    for (char& c : line) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    out_ << to_terminal(line) << '\n' << std::flush;
  }

  void print_json(const Text& question, const RunReport& report) {
    // JSON is UTF-8 whatever the terminal's encoding.
    out_ << "{\"question\": " << json_string(gbk_to_utf8(question)) << ", \"words\": [";
    const TextArray& words = window_.words();
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) out_ << ", ";
      out_ << json_string(gbk_to_utf8(words[i]));
    }
    out_ << "], \"result\": " << json_string(gbk_to_utf8(window_.result()))
         << ", \"fetched\": " << (report.page_fetched ? "true" : "false") << ", \"links\": " << report.links
         << ", \"timeouts\": " << report.timeouts << ", \"status\": \"" << verdict_name(report.verdict)
         << "\", \"reason\": " << json_string(gbk_to_utf8(report.reason));
    if (options_.method == CliMethod::kKeywords) {
      out_ << ", \"pages\": [";
      for (std::size_t i = 0; i < report.pages.size(); ++i) {
        const PageReport& page = report.pages[i];
        if (i > 0) out_ << ", ";
        out_ << "{\"url\": " << json_string(gbk_to_utf8(page.url)) << ", \"status\": \""
             << page_status_name(page.status) << "\", \"keywords\": " << page.keywords
             << ", \"reason\": " << json_string(gbk_to_utf8(page.reason)) << "}";
      }
      out_ << "]";
    }
    out_ << "}\n" << std::flush;
  }

  const CliOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  bool show_progress_;
  SearchService service_;
  ConsoleWindow window_;
};

int usage_error(std::ostream& err, const std::string& message) {
  err << kProgram << message << " (see --help)\n";
  return kExitUsage;
}

const char* encoding_name(TerminalEncoding encoding) {
  return encoding == TerminalEncoding::kGbk ? "GBK" : "UTF-8";
}

int output_lost(std::ostream& err) {
  err << kProgram << "cannot write to standard output"
      << (errno != 0 ? std::string(": ") + std::strerror(errno) : "") << '\n';
  return kExitFailed;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            bool err_is_terminal) {
  const ParsedOptions parsed = parse_options(args);
  if (!parsed.error.empty()) return usage_error(err, parsed.error);
  const CliOptions& options = parsed.options;
  if (options.help) {
    out << kUsage << std::flush;
    return out ? kExitOk : output_lost(err);
  }
  if (options.version) {
    out << "lexomir-cli " << kVersion << "\n" << std::flush;
    return out ? kExitOk : output_lost(err);
  }

  Session session(options, out, err, err_is_terminal);
  const std::optional<Text> proxy = session.to_core(options.proxy, "the proxy");
  if (!proxy)
    return usage_error(err, std::string("the proxy is not valid ") + encoding_name(options.encoding));
  session.set_proxy(*proxy);

  Tally tally;
  // After each question: false when the batch must stop, having said why and where to go on from.
  auto carry_on = [&](const std::string& next) {
    if (!session.output_ok()) return false;
    if (tally.blocked_in_a_row >= kBlockedInARowLimit) {
      session.say("stopped after " + std::to_string(kBlockedInARowLimit) +
                  " blocked questions in a row; wait before asking again" +
                  (next.empty() ? std::string() : ", and resume from " + next));
      return false;
    }
    return true;
  };

  errno = 0;
  if (!options.texts.empty()) {
    // Every argument is checked before the first request, so a usage error never leaves half a batch done.
    TextArray questions;
    for (std::size_t i = 0; i < options.texts.size(); ++i) {
      std::optional<Text> question = session.to_core(options.texts[i], "TEXT " + std::to_string(i + 1));
      if (!question) {
        return usage_error(
            err, "TEXT " + std::to_string(i + 1) + " is not valid " + encoding_name(options.encoding));
      }
      questions.push_back(std::move(*question));
    }
    for (std::size_t i = 0; i < questions.size(); ++i) {
      tally.count(session.run(questions[i], "TEXT " + std::to_string(i + 1)));
      const bool last = i + 1 == questions.size();
      if (!carry_on(last ? "" : "TEXT " + std::to_string(i + 2))) break;
    }
  } else {
    // Line by line as it comes, so a slow producer sees each answer before it sends the next question. A
    // line that is not text in the chosen encoding is reported and answered with an empty line; the batch
    // goes on, and the exit status tells of it at the end.
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (number == 1 && options.encoding == TerminalEncoding::kUtf8 && line.rfind(kUtf8Bom, 0) == 0) {
        line.erase(0, 3);
      }
      const std::string where = "line " + std::to_string(number);
      const std::optional<Text> question = session.to_core(line, where);
      if (!question) {
        const std::string what = line.find('\0') != std::string::npos
                                     ? "holds a zero byte"
                                     : std::string("is not valid ") + encoding_name(options.encoding);
        const std::string reason = where + " of standard input " + what;
        usage_error(err, reason);
        session.skip(reason);
        ++tally.unreadable;
        if (!session.output_ok()) break;
        continue;
      }
      tally.count(session.run(*question, where));
      if (!carry_on("line " + std::to_string(number + 1))) break;
    }
  }
  if (!session.output_ok()) return output_lost(err);
  session.summarise(tally);
  return tally.exit_status();
}

}  // namespace lexomir
