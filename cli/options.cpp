/*
 * Turns the arguments after the program name into CliOptions with getopt_long over a private copy
 * of them. Each option's value is checked as it is applied, then the options are checked against
 * each other. The first fault stops the parse and leaves a one-line error. Where each -x password
 * sits is recorded, so that the caller can blank it in the real argv. take_file_names swaps in the
 * file names from a second parse of the same arguments in another encoding, when both parses agree
 * on their shape.
 */
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "web/proxy_text.h"

namespace lexomir {

// The ranges, defaults and messages stated here are also written out in apply and parse_options; a
// change to one must be made in the other to keep them in step.
const char kUsage[] =
    "usage: lexomir-cli [OPTION]... [TEXT|-]...\n"
    "Splits each question into words with the question service and prints one answer per question. The\n"
    "questions are the TEXTs, the lines of each -i FILE, and the lines of standard input for \"-\" (or when\n"
    "neither TEXT nor -i is given). Blank questions are skipped.\n"
    "\n"
    "Method and service:\n"
    "  -m, --method METHOD       highlight: the search page's highlighted fragments;\n"
    "                            keywords (default): the keywords of the question pages it links to\n"
    "      --host HOST[:PORT]    the question service (default zhidao.baidu.com)\n"
    "  -x, --proxy PROXY         HOST:PORT of an HTTP proxy for question pages; give it more than once and\n"
    "                            pages take the proxies in turn, a page one fails is asked through the\n"
    "                            next, and a proxy that fails 3 times in a row is set aside. None connects\n"
    "                            directly\n"
    "      --proxy-file FILE     proxies, one per line: HOST:PORT or [IPv6]:PORT, USER:PASSWORD@ in front\n"
    "                            if the proxy asks; # begins a comment. Passwords are shown as ***\n"
    "Input and output:\n"
    "  -i, --input FILE          questions, one per line (may be given more than once)\n"
    "      --encoding ENC        utf-8 (default) or gbk, for the questions, plain and csv output\n"
    "      --format FORMAT       plain (default): one line per question, every word followed by "
    "\"\xEF\xBC\x9B\";\n"
    "                            jsonl: one JSON object per line (JSON Lines, always UTF-8);\n"
    "                            csv: index,question,status,method,word,count,tier,rows with a header\n"
    "                            row; a cell that starts with = + - @ gets an apostrophe in front\n"
    "      --json                the same as --format jsonl\n"
    "      --cut                 with -m highlight: how the search engine cut each question, every\n"
    "                            highlighted fragment with its tier (whole, part, expansion) and count;\n"
    "                            plain adds it after a tab, csv writes a row per fragment\n"
    "      --keywords FILE       target keywords, one per line: each answer (jsonl, plain) says whether\n"
    "                            the engine kept each keyword its question holds whole (whole), cut it\n"
    "                            apart (cut, with the pieces) or did not highlight it (not_highlighted);\n"
    "                            keywords answers have no cut (no_cut)\n"
    "      --summary FILE        ask nothing: sum up a jsonl or csv answer file: the keywords of\n"
    "                            --keywords across its titles (目标关键词) and every word with the\n"
    "                            number of titles it came in (词频), in --format plain, csv or jsonl\n"
    "      --top N               with --summary: the N words in most titles (plain: 20; others: all)\n"
    "  -o, --output FILE         write there instead of standard output; FILE is locked while the batch\n"
    "                            runs\n"
    "      --resume              with -o and jsonl or csv: ask only the lines FILE has no ok, no_results\n"
    "                            or blocked answer for, and keep FILE one answer per line; a FILE it\n"
    "                            cannot read whole as its own is left as it is (exit 2)\n"
    "      --retry-blocked       with --resume: ask the questions FILE has a blocked answer for again\n"
    "Pace and limits:\n"
    "  -j, --jobs N              questions asked at the same time (default 1, at most 16); answers keep\n"
    "                            the input's order\n"
    "      --delay SECONDS       wait between questions, plus up to half of it at random (default 1 for\n"
    "                            a batch: about what a person clicking through results sends, which keeps\n"
    "                            the service from taking the batch for a robot and blocking it)\n"
    "      --retry N             ask again up to N times, waiting longer each time, when a question ended\n"
    "                            unreachable, partial, cut off, timed out or with a 5xx answer (never\n"
    "                            when blocked or 4xx); after 5 unreachable questions in a row the batch\n"
    "                            stops\n"
    "      --timeout SECONDS     for each question page (default 60)\n"
    "      --connect-timeout SECONDS  for each question page's connection (default 60)\n"
    "      --page-timeout SECONDS     for the whole search page (default 60)\n"
    "      --max-page-size BYTES      any page larger counts as failed (default 64M; K and M allowed)\n"
    "Other:\n"
    "  -q, --quiet               no progress and no diagnostics on standard error\n"
    "  -h, --help                this text\n"
    "      --version             the program's version\n"
    "\n"
    "Each JSON object says how its question ended: \"status\" (ok, no_results, blocked, http_error,\n"
    "unreachable, not_sent, proxy_failed, partial; skipped for a blank question), \"reason\" and, for "
    "keywords,\n"
    "\"pages\"; for highlight, \"fragments\" and \"coverage\". The README describes every field.\n"
    "Exit status:\n"
    "  0    every question ended ok or with no results\n"
    "  1    a question ended unreachable, http_error, not_sent, proxy_failed, cut_off or partial (some\n"
    "       of its question pages failed), or the output was lost\n"
    "  2    a usage error (a bad line of --proxy-file, a file of questions in another encoding), a line\n"
    "       of input that is not text in the chosen encoding (it is answered with an empty line), an\n"
    "       output file in use, or a file --resume cannot read as its own\n"
    "  3    the service answered a question with a verification page (blocked); after 3 in a row\n"
    "       the batch stops and says where to resume\n"
    "  130, 143, 129  stopped by SIGINT (Ctrl+C), SIGTERM or SIGHUP: the answers under way are dropped, the\n"
    "       summary says where to resume; a second Ctrl+C ends at once\n"
    "When several apply, 3 goes before 1, and 1 before 2.\n";

namespace {

// Codes for options with no short letter start at 1000, so none can equal a short option's letter
// or the '?' and ':' getopt_long returns for errors.
enum LongOnly {
  kHost = 1000,
  kEncoding,
  kJson,
  kFormat,
  kResume,
  kRetryBlocked,
  kProxyFile,
  kDelay,
  kRetry,
  kTimeout,
  kConnectTimeout,
  kPageTimeout,
  kMaxPageSize,
  kVersion,
  kCut,
  kKeywords,
  kSummary,
  kTop,
};

// getopt_long returns each entry's last field, so --method and -m both reach apply as 'm'. The
// all-zero entry ends the table. --json takes an optional value, which getopt_long accepts only as
// --json=VALUE, never from the next argument.
const option kLongOptions[] = {
    {"method", required_argument, nullptr, 'm'},
    {"host", required_argument, nullptr, kHost},
    {"proxy", required_argument, nullptr, 'x'},
    {"proxy-file", required_argument, nullptr, kProxyFile},
    {"encoding", required_argument, nullptr, kEncoding},
    {"input", required_argument, nullptr, 'i'},
    {"output", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, kFormat},
    {"json", optional_argument, nullptr, kJson},
    {"resume", no_argument, nullptr, kResume},
    {"cut", no_argument, nullptr, kCut},
    {"keywords", required_argument, nullptr, kKeywords},
    {"summary", required_argument, nullptr, kSummary},
    {"top", required_argument, nullptr, kTop},
    {"retry-blocked", no_argument, nullptr, kRetryBlocked},
    {"jobs", required_argument, nullptr, 'j'},
    {"delay", required_argument, nullptr, kDelay},
    {"retry", required_argument, nullptr, kRetry},
    {"timeout", required_argument, nullptr, kTimeout},
    {"connect-timeout", required_argument, nullptr, kConnectTimeout},
    {"page-timeout", required_argument, nullptr, kPageTimeout},
    {"max-page-size", required_argument, nullptr, kMaxPageSize},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing value ':' instead of '?', and getopt prints nothing of its own.
constexpr char kShortOptions[] = ":m:x:i:o:j:qh";

// Rejects any byte at or below a blank or from DEL up, so controls and every non-ASCII byte fail,
// and the characters that would end or change a host inside a URL; 'a b' fails at the blank, 'x/y'
// at the slash.
bool is_valid_host(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
      return false;
  }
  return true;
}

// What is wrong with a --host value, checked as a proxy's HOST:PORT is, the port being optional here: a
// service that cannot be reached as written must not become a batch of unreachable questions.
std::optional<std::string> host_fault(const std::string& host) {
  // The empty case is answered before is_valid_host, which would reject it with a less telling
  // message.
  if (host.empty()) return "no host";
  if (!is_valid_host(host)) return "a blank, a control character, or one of / ? # @ \\";
  // Bracketed, a port exists only when something follows the first ']': '[::1]:8080' has one,
  // '[::1]' has none. Unbracketed, any ':' means a port, so '::1' is read as host ':' with port
  // '1'.
  const bool bracketed = host.front() == '[';
  const std::size_t close = host.find(']');
  const bool has_port =
      bracketed ? close != std::string::npos && close + 1 < host.size() : host.find(':') != std::string::npos;
  if (has_port) {
    // A host names no user, so a port that is no number is only that, whatever a proxy text would suggest.
    const std::string port = host.substr(host.rfind(':') + 1);
    // Up to five digits pass here, so a value such as 99999 is not bounded by this check.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return "a bad port";
  }
  // Port 80 stands in for a port left out, so that the host is checked alone.
  return proxy_fault(has_port ? host : host + ":80");
}

// Accepts only text strtod reads to its end as a finite number: '1.5' passes, while '1.5s', '' and
// 'inf' fail. strtod also takes leading blanks, a sign and hexadecimal forms such as '0x10'.
std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A number with no fraction within [low, high]: '3.0' and '3e0' pass as 3, '3.5' fails. The range
// is checked before the cast, so the cast never overflows int.
std::optional<int> whole_number(const std::string& text, int low, int high) {
  const auto value = number(text);
  if (!value || *value != std::floor(*value) || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

// A trailing K or M, in either case, scales by 1024 or 1048576, and the number before it must be
// whole from 1 to 2^30. '64M' gives 67108864. '5000M' gives 5242880000, above 2^32, and fails. A
// bare 'K' leaves empty text, which number rejects.
std::optional<std::uint64_t> byte_size(std::string text) {
  std::uint64_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1 << 10;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1 << 20;
  if (unit != 1) text.pop_back();
  const auto value = whole_number(text, 1, 1 << 30);
  if (!value) return std::nullopt;
  // Formed in 64 bits, where 2^30 times 2^20 fits, so the limit check sees the true product.
  const std::uint64_t bytes = static_cast<std::uint64_t>(*value) * unit;
  return bytes <= (std::uint64_t(1) << 32) ? std::optional<std::uint64_t>(bytes) : std::nullopt;
}

// Applies one option with its value; returns the error line or nothing.
std::optional<std::string> apply(CliOptions& options, int code, const std::string& name, const char* raw) {
  // optarg is null for options without a value and for a bare --json; value is then empty, and raw
  // still tells the two apart for --json.
  const std::string value = raw ? raw : "";
  // name is the option as written, '-j' or '--jobs', and value is quoted as given.
  auto bad = [&](const char* expected) {
    return "bad value '" + value + "' for " + name + " (expected " + expected + ")";
  };
  switch (code) {
    case 'm':
      if (value == "highlight") {
        options.method = BatchMethod::kHighlight;
      } else if (value == "keywords") {
        options.method = BatchMethod::kKeywords;
      } else {
        return "unknown method '" + value + "' (expected highlight or keywords)";
      }
      break;
    case kHost:
      if (const std::optional<std::string> fault = host_fault(value))
        return "bad host '" + value + "' (" + *fault + "; expected HOST or HOST:PORT)";
      options.host = value;
      break;
    case 'x':
      // An empty -x is the empty proxy box: a direct connection, the same as none.
      if (!value.empty()) options.proxies.push_back(value);
      break;
    case kProxyFile:
      // Only the names are kept; no file is read here.
      options.proxy_files.push_back(value);
      break;
    case kEncoding:
      // Three spellings are taken for UTF-8 and two for GBK; any other, such as 'Utf-8', is an
      // error.
      if (value == "utf-8" || value == "utf8" || value == "UTF-8") {
        options.encoding = TerminalEncoding::kUtf8;
      } else if (value == "gbk" || value == "GBK") {
        options.encoding = TerminalEncoding::kGbk;
      } else {
        return "unknown encoding '" + value + "' (expected utf-8 or gbk)";
      }
      break;
    case 'i':
      options.inputs.push_back(value);
      break;
    case 'o':
      // Unlike an empty -x, an empty -o is refused rather than taken as standard output.
      if (value.empty()) return bad("a file name");
      options.output = value;
      break;
    case kFormat:
      if (value == "plain") {
        options.format = OutputFormat::kPlain;
      } else if (value == "jsonl" || value == "json") {
        options.format = OutputFormat::kJsonLines;
      } else if (value == "csv") {
        options.format = OutputFormat::kCsv;
      } else {
        return "unknown format '" + value + "' (expected plain, jsonl or csv)";
      }
      break;
    case kJson:
      // A bare --json, or a true value, chooses jsonl. A false value undoes only a jsonl choice,
      // so '--format csv --json=no' stays csv. Options take effect in the order given, so '--json
      // --format plain' ends as plain.
      if (!raw || value == "yes" || value == "true" || value == "1") {
        options.format = OutputFormat::kJsonLines;
      } else if (value == "no" || value == "false" || value == "0") {
        if (options.format == OutputFormat::kJsonLines) options.format = OutputFormat::kPlain;
      } else {
        return bad("yes or no");
      }
      break;
    case kResume:
      // These flags are only recorded here; whether they fit the other options is checked after
      // the loop in parse_options.
      options.resume = true;
      break;
    case kCut:
      options.cut = true;
      break;
    case kKeywords:
      if (value.empty()) return bad("a file name");
      options.keywords_file = value;
      break;
    case kSummary:
      if (value.empty()) return bad("a file name");
      options.summary = value;
      break;
    case kTop:
      // The value is checked here; whether --top may be given at all depends on --summary, which
      // is checked after the loop.
      if (const auto top = whole_number(value, 1, 1000000)) {
        options.top = static_cast<std::size_t>(*top);
      } else {
        return bad("a whole number from 1 to 1000000");
      }
      break;
    case kRetryBlocked:
      options.retry_blocked = true;
      break;
    case 'j':
      // The check uses kMaxJobs while the message spells 16, and kMaxRetries below is spelled 10;
      // each message must match its constant.
      if (const auto jobs = whole_number(value, 1, kMaxJobs)) {
        options.jobs = *jobs;
      } else {
        return bad("a whole number from 1 to 16");
      }
      break;
    case kDelay:
      // Unlike the timeouts, the delay may be fractional, such as 0.5, and may be 0.
      if (const auto delay = number(value); delay && *delay >= 0 && *delay <= 3600) {
        options.delay_seconds = *delay;
      } else {
        return bad("seconds from 0 to 3600");
      }
      break;
    case kRetry:
      if (const auto retries = whole_number(value, 0, kMaxRetries)) {
        options.retries = *retries;
      } else {
        return bad("a whole number from 0 to 10");
      }
      break;
    case kTimeout:
    case kConnectTimeout:
    // The three timeouts share one check, whole seconds from 1 to 3600, and code picks the field;
    // --page-timeout is stored in page_limits as a duration rather than a count.
    case kPageTimeout: {
      const auto seconds = whole_number(value, 1, 3600);
      if (!seconds) return bad("whole seconds from 1 to 3600");
      if (code == kTimeout) options.timeout_seconds = *seconds;
      if (code == kConnectTimeout) options.connect_timeout_seconds = *seconds;
      if (code == kPageTimeout) options.page_limits.deadline = std::chrono::seconds(*seconds);
      break;
    }
    case kMaxPageSize:
      if (const auto bytes = byte_size(value)) {
        // The same limit serves every page, as the usage text says of --max-page-size.
        options.page_limits.max_bytes = *bytes;
      } else {
        return bad("bytes, with K or M, up to 4096M");
      }
      break;
    case 'q':
      options.quiet = true;
      break;
    case 'h':
      options.help = true;
      break;
    case kVersion:
      options.version = true;
      break;
    // '?' and ':' never reach apply, because parse_options returns on them first.
    default:
      break;
  }
  return std::nullopt;
}

// Where value (an -x proxy, inside one of storage's arguments after the program name) keeps its password.
// getopt may have moved the arguments' places, never their bytes: the argument is found by its address.
void note_secret(ParsedOptions& parsed, const std::vector<std::string>& storage, const char* value) {
  // hidden_part finds the password's span within the proxy text; with no span, or an empty one,
  // nothing is recorded.
  const std::optional<HiddenSpan> hidden = hidden_part(value);
  if (!hidden || hidden->length == 0) return;
  // Starts at 1 to skip the program name; i - 1 matches the caller's argv + 1 numbering. With
  // '--proxy=u:p@h:1' or '-xu:p@h:1' the value starts inside the argument, and value - begin adds
  // that offset: 8 bytes for '--proxy='.
  for (std::size_t i = 1; i < storage.size(); ++i) {
    const char* begin = storage[i].data();
    // Comparing addresses works because storage is not changed while getopt_long runs, so its
    // buffers stay where argv points.
    if (value >= begin && value < begin + storage[i].size()) {
      parsed.secrets.push_back(
          {i - 1, static_cast<std::size_t>(value - begin) + hidden->begin, hidden->length});
      return;
    }
  }
}

}  // namespace

// storage puts a program name in front, as getopt_long expects. argv points into storage's buffers
// and is what getopt_long reorders. Both live until the parse returns, so optarg and the addresses
// note_secret compares stay valid through the loop.
ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  std::vector<std::string> storage = {"lexomir-cli"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // getopt keeps its place in globals: 0 starts it afresh, so that each call parses its own vector.
  optind = 0;
  // getopt prints no message of its own; each error below is worded from optopt and the argument's
  // text.
  opterr = 0;
  for (;;) {
    // index stays -1 for a short option, which is how the name below tells '-j' from '--jobs'.
    int index = -1;
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, &index);
    if (code == -1) break;
    // What the user wrote for the option just read, for messages.
    const std::string last = optind >= 1 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
    const bool is_long = last.rfind("--", 0) == 0;
    // glibc reports a value given to a long option that takes none ('--quiet=1') as '?' with
    // optopt set to that option's code, but an unknown long option with optopt 0; this tells the
    // two apart.
    if (code == '?' && is_long && optopt != 0) {
      parsed.error = "option '" + last.substr(0, last.find('=')) + "' takes no value";
      return parsed;
    }
    if (code == '?') {
      // An unknown short option such as '-z' has its letter in optopt; otherwise the long name is
      // quoted without its value.
      parsed.error = !is_long && optopt != 0
                         ? std::string("unknown option '-") + static_cast<char>(optopt) + "'"
                         : "unknown option '" + last.substr(0, last.find('=')) + "'";
      return parsed;
    }
    if (code == ':') {
      // A value missing at the end of the arguments: '-o' gives "option '-o' needs a value",
      // '--host' gives "option '--host' needs a value".
      const std::string name =
          is_long ? last.substr(0, last.find('=')) : std::string("-") + static_cast<char>(optopt);
      parsed.error = "option '" + name + "' needs a value";
      return parsed;
    }
    const std::string name = index >= 0 ? std::string("--") + kLongOptions[index].name
                                        : std::string("-") + static_cast<char>(code);
    // apply receives optarg itself, so --json can tell a bare option from an empty value.
    if (auto error = apply(parsed.options, code, name, optarg)) {
      parsed.error = *error;
      return parsed;
    }
    // Only -x values are searched for a password; --proxy-file names a file, whose contents are
    // not in the arguments.
    if (code == 'x' && optarg != nullptr) note_secret(parsed, storage, optarg);
  }
  // After the loop getopt_long has moved the non-options to the end, from optind on, in their
  // original order; a lone '-' is one of them and is kept as a text.
  for (int i = optind; i < argc; ++i) parsed.options.texts.emplace_back(argv[static_cast<std::size_t>(i)]);
  // Options that need or rule out others are checked only after a clean parse, and only the first
  // that applies, in this order, is reported. Secrets already found are kept even then.
  if (parsed.options.cut && parsed.options.method != BatchMethod::kHighlight) {
    parsed.error = "--cut shows what the search page highlighted: give -m highlight with it";
  } else if (parsed.options.resume && parsed.options.output.empty()) {
    parsed.error = "--resume needs -o FILE";
  } else if (parsed.options.retry_blocked && !parsed.options.resume) {
    parsed.error = "--retry-blocked needs --resume";
  } else if (!parsed.options.summary.empty() &&
             (!parsed.options.texts.empty() || !parsed.options.inputs.empty() ||
              !parsed.options.output.empty() || parsed.options.resume)) {
    parsed.error =
        "--summary reads an answer file and asks nothing: give it without questions, -i, -o or --resume";
  } else if (parsed.options.top && parsed.options.summary.empty()) {
    parsed.error = "--top goes with --summary";
  } else if (parsed.options.resume && parsed.options.format == OutputFormat::kPlain) {
    parsed.error = "--resume needs --format jsonl or csv, whose answers name their questions";
  }
  return parsed;
}

// Takes the other parse's names only when it succeeded, has as many -i and --proxy-file names, and
// agrees on whether -o was given, so that each name replaces its own counterpart. On any mismatch
// options keep their own names.
void take_file_names(CliOptions& options, const ParsedOptions& names) {
  const CliOptions& other = names.options;
  if (!names.error.empty() || other.inputs.size() != options.inputs.size() ||
      other.proxy_files.size() != options.proxy_files.size() ||
      other.output.empty() != options.output.empty())
    return;
  options.inputs = other.inputs;
  options.proxy_files = other.proxy_files;
  options.output = other.output;
}

}  // namespace lexomir
