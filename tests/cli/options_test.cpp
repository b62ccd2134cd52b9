/*
 * Checks how the command line becomes CliOptions: parse_options alone for defaults and every
 * spelling of each option, and run_cli for usage errors, which must exit with kExitUsage before
 * any request and print one line with control characters escaped. It also checks the byte ranges
 * parse_options reports for proxy passwords, so that the program can blank them in its own
 * arguments. Last it checks take_file_names, which copies the file names from a second, UTF-8
 * reading of the same arguments into the first when both readings agree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "cli/cli.h"
#include "cli/options.h"

namespace lexomir {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An empty argument list is no error; jobs 1 and retries 0 are the fallbacks, and no text, proxy
// or input file is set.
TEST(CliOptions, Defaults) {
  const ParsedOptions parsed = parse_options({});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.method, BatchMethod::kKeywords);
  EXPECT_EQ(parsed.options.host, "zhidao.baidu.com");
  EXPECT_TRUE(parsed.options.proxies.empty());
  EXPECT_EQ(parsed.options.encoding, TerminalEncoding::kUtf8);
  EXPECT_EQ(parsed.options.format, OutputFormat::kPlain);
  EXPECT_EQ(parsed.options.jobs, 1);
  EXPECT_EQ(parsed.options.retries, 0);
  EXPECT_FALSE(parsed.options.delay_seconds);
  EXPECT_FALSE(parsed.options.quiet);
  EXPECT_TRUE(parsed.options.texts.empty());
}

TEST(CliOptions, EveryFormOfEveryOption) {
  const ParsedOptions parsed = parse_options({"-m",
                                              "highlight",
                                              "first",
                                              "--host=127.0.0.1:8080",
                                              "-x127.0.0.1:3128",
                                              "--encoding",
                                              "gbk",
                                              "--json",
                                              "-qh",
                                              "-",
                                              "-x",
                                              "p:2",
                                              "-i",
                                              "a.txt",
                                              "--input=b.txt",
                                              "-oout.csv",
                                              "--format=csv",
                                              "--resume",
                                              "-j4",
                                              "--delay",
                                              "0.5",
                                              "--retry=2",
                                              "--timeout",
                                              "9",
                                              "--connect-timeout=3",
                                              "--page-timeout",
                                              "7",
                                              "--max-page-size",
                                              "2M",
                                              "--proxy-file",
                                              "p.txt",
                                              "--version",
                                              "--",
                                              "--json",
                                              "-m"});
  ASSERT_EQ(parsed.error, "");
  const CliOptions& options = parsed.options;
  EXPECT_EQ(options.method, BatchMethod::kHighlight);
  EXPECT_EQ(options.host, "127.0.0.1:8080");
  EXPECT_THAT(options.proxies, ElementsAre("127.0.0.1:3128", "p:2"));
  EXPECT_THAT(options.proxy_files, ElementsAre("p.txt"));
  EXPECT_EQ(options.encoding, TerminalEncoding::kGbk);
  EXPECT_EQ(options.format, OutputFormat::kCsv);  // the last of --json and --format counts
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
  EXPECT_THAT(options.inputs, ElementsAre("a.txt", "b.txt"));
  EXPECT_EQ(options.output, "out.csv");
  EXPECT_TRUE(options.resume);
  EXPECT_EQ(options.jobs, 4);
  EXPECT_EQ(options.delay_seconds, 0.5);
  EXPECT_EQ(options.retries, 2);
  EXPECT_EQ(options.timeout_seconds, 9);
  EXPECT_EQ(options.connect_timeout_seconds, 3);
  EXPECT_EQ(options.page_limits.deadline, std::chrono::seconds(7));
  // The suffix M multiplies by 2^20: 2M is 2 << 20 = 2097152 bytes.
  EXPECT_EQ(options.page_limits.max_bytes, 2u << 20);
  // Texts may stand between options; after "--" everything is a text; a lone "-" is standard input.
  EXPECT_THAT(options.texts, ElementsAre("first", "-", "--json", "-m"));

  // An empty proxy is the empty proxy box: a direct connection.
  const ParsedOptions later = parse_options({"--method", "keywords", "-x", "", "--json=yes", "--json=no"});
  EXPECT_EQ(later.options.method, BatchMethod::kKeywords);
  EXPECT_TRUE(later.options.proxies.empty());
  // --json=yes then --json=no: the later value wins, so the format falls back to plain.
  EXPECT_EQ(later.options.format, OutputFormat::kPlain);
}

// One usage error: name becomes the test's suffix, args follow the fixed --host, in is standard
// input, and message must appear in the one line on standard error.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string in;
  const char* message;
};

class CliUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Usage errors stop before any request: the host is a port nobody could be listening on.
TEST_P(CliUsageTest, ExitsWithTwoAndOneLineSayingWhy) {
  std::vector<std::string> args = {"--host", "127.0.0.1:1"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  std::istringstream in(GetParam().in);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_cli(args, in, out, err), kExitUsage);
  EXPECT_EQ(out.str(), "");
  // The message must hold the expected text, end in its only newline and hold no byte below 0x20
  // before it; bytes from 0x80 up never count, whether char is signed or not, so UTF-8 and GBK
  // text may appear.
  const std::string message = err.str();
  EXPECT_THAT(message, HasSubstr(GetParam().message));
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
  EXPECT_EQ(message.back(), '\n');
  // What the user typed is shown, never obeyed: no control character reaches the terminal.
  EXPECT_EQ(std::count_if(message.begin(), message.end() - 1, [](char c) { return c >= 0 && c < 0x20; }), 0)
      << message;
}

// Control characters in what the user typed come back as \x escapes with two uppercase hex digits,
// ESC as \x1B and BEL as \x07; under GBK the lead byte 0x81 before ESC is escaped too rather than
// joined to it. TEXT numbers count from 1 among the texts only, so in {"ok", bad} the bad one is
// TEXT 2.
const UsageCase kUsageCases[] = {
    {"UnknownOption", {"--fast"}, "", "unknown option '--fast'"},
    {"UnknownShortOption", {"-z"}, "", "unknown option '-z'"},
    {"MissingValue", {"-m"}, "", "option '-m' needs a value"},
    {"MissingProxyValue", {"q", "-x"}, "", "option '-x' needs a value"},
    {"BadMethod", {"-m", "baidu"}, "", "unknown method 'baidu'"},
    {"BadEncoding", {"--encoding", "latin1"}, "", "unknown encoding 'latin1'"},
    {"EmptyHost", {"--host="}, "", "bad host ''"},
    {"HostWithPath", {"--host", "example.com/x"}, "", "bad host 'example.com/x'"},
    {"HostWithAnEmptyPort", {"--host", "127.0.0.1:"}, "", "bad host '127.0.0.1:' (a bad port"},
    {"HostWithALetterPort", {"--host", "127.0.0.1:8o"}, "", "bad host '127.0.0.1:8o' (a bad port"},
    {"HostWithPortZero", {"--host", "example.com:0"}, "", "a port outside 1 to 65535"},
    {"HostWithPortPast65535", {"--host", "example.com:65536"}, "", "a port outside 1 to 65535"},
    {"HostWithOnlyAPort", {"--host", ":8080"}, "", "bad host ':8080' (a bad host"},
    {"BracketedHostWithAnEmptyPort", {"--host", "[::1]:"}, "", "bad host '[::1]:' (a bad port"},
    {"ArgumentNotUtf8", {"ok", "\xC4\xE3"}, "", "TEXT 2 is not valid UTF-8"},
    {"ArgumentNotGbk", {"--encoding", "gbk", "\xFF\xFF"}, "", "TEXT 1 is not valid GBK"},
    {"ProxyNotUtf8", {"-x", "\xC0\x80", "q"}, "", "the proxy is not valid UTF-8"},
    {"GbkArgumentSuggestsTheEncoding",
     {"\xC4\xE3\xBA\xC3"},
     "",
     "TEXT 1 is not valid UTF-8; if it is GBK, say --encoding gbk"},
    {"ValueWhereNoneIsTaken", {"--resume=yes"}, "", "option '--resume' takes no value"},
    {"JsonNeitherYesNorNo", {"--json=maybe"}, "", "bad value 'maybe' for --json"},
    {"TooManyJobs", {"-j", "17"}, "", "bad value '17' for -j"},
    {"NegativeDelay", {"--delay=-1"}, "", "bad value '-1' for --delay"},
    {"UnknownFormat", {"--format", "xml"}, "", "unknown format 'xml'"},
    {"ResumeWithoutAFile", {"--resume", "--format", "jsonl", "q"}, "", "--resume needs -o FILE"},
    {"ResumePlain", {"--resume", "-o", "x", "q"}, "", "--resume needs --format jsonl or csv"},
    {"MissingInputFile",
     {"-i", "/nonexistent/questions.txt"},
     "",
     "cannot read '/nonexistent/questions.txt'"},
    {"MissingLongValue", {"q", "--host"}, "", "option '--host' needs a value"},
    {"HostWithEscapes", {"--host", "a\x1b]0;x\x07"}, "", "bad host 'a\\x1B]0;x\\x07'"},
    {"InputFileWithEscapes",
     {"-i", "/nonexistent/\x1b[2J.txt"},
     "",
     "cannot read '/nonexistent/\\x1B[2J.txt'"},
    {"ProxyFileWithEscapes",
     {"--proxy-file", "/nonexistent/\x1b[2J"},
     "",
     "cannot read '/nonexistent/\\x1B[2J'"},
    {"GbkFileNameLeadBeforeEscape",
     {"--encoding", "gbk", "-i", "/nonexistent/\x81\x1b[2J"},
     "",
     "cannot read '/nonexistent/\\x81\\x1B[2J'"},
};

// Names each instance after its case, as in Cases/CliUsageTest.HostWithPortZero.
INSTANTIATE_TEST_SUITE_P(Cases, CliUsageTest, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where each -x holds its password, wherever getopt found it, so that the program can blank it in its own
// arguments; a text that is no proxy is blanked after its first colon.
TEST(CliOptions, PasswordsOfProxiesAreFoundInTheirArguments) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::array<std::size_t, 3>> secrets;  // argument, first byte, length
  } rows[] = {
      {"Separate", {"-x", "alice:SECRET@h:1", "q"}, {{1, 6, 6}}},
      {"JoinedToShortOptions", {"q", "-qxalice:SECRET@h:1"}, {{1, 9, 6}}},
      {"LongWithScheme", {"--proxy=http://bob:p@ss@h:1"}, {{0, 19, 4}}},
      {"AfterTheTexts", {"q", "r", "--proxy", "alice:pw@h:1", "-x", "bob:x@h:2"}, {{3, 6, 2}, {5, 4, 1}}},
      {"NoPassword", {"-x", "alice@h:1", "-x", "h:1", "-x", ""}, {}},
      {"NoHost", {"-x", "alice:SECRETpw"}, {{1, 6, 8}}},
      {"ProxyFileNameLeftAlone", {"--proxy-file", "alice:x@h:1"}, {}},
  };
  // Each row collects the reported ranges in order and compares them with its own list, naming the
  // row on a mismatch.
  for (const auto& row : rows) {
    std::vector<std::array<std::size_t, 3>> found;
    for (const ArgumentBytes& secret : parse_options(row.args).secrets)
      found.push_back({secret.argument, secret.begin, secret.length});
    EXPECT_EQ(found, row.secrets) << row.name;
  }
}

// Windows reads its UTF-16 arguments twice: the questions in the terminal's encoding, the file names in
// UTF-8, the files service's form, which holds every name whatever the terminal's encoding lacks.
TEST(CliOptions, FileNamesComeFromTheirOwnReadingOfTheArguments) {
  // 问题.txt, 代理.txt and 结果.csv, then the question 北京, in GBK and in UTF-8.
  const std::vector<std::string> gbk = {"--encoding",
                                        "gbk",
                                        "-i",
                                        "\xCE\xCA\xCC\xE2.txt",
                                        "--proxy-file=\xB4\xFA\xC0\xED.txt",
                                        "-o\xBD\xE1\xB9\xFB.csv",
                                        "\xB1\xB1\xBE\xA9"};
  const std::vector<std::string> utf8 = {"--encoding", "gbk", "-i", "问题.txt", "--proxy-file=代理.txt",
                                         "-o结果.csv", "北京"};
  // The GBK reading is parsed first and must succeed; take_file_names then replaces its inputs,
  // proxy files and output with the UTF-8 reading's, while the question stays in GBK bytes.
  ParsedOptions parsed = parse_options(gbk);
  ASSERT_EQ(parsed.error, "");
  take_file_names(parsed.options, parse_options(utf8));
  EXPECT_THAT(parsed.options.inputs, ElementsAre("问题.txt"));
  EXPECT_THAT(parsed.options.proxy_files, ElementsAre("代理.txt"));
  EXPECT_EQ(parsed.options.output, "结果.csv");
  EXPECT_THAT(parsed.options.texts, ElementsAre("\xB1\xB1\xBE\xA9"));

  // Read otherwise (here an error), the other reading is not trusted.
  ParsedOptions kept = parse_options(gbk);
  // This second reading holds an unknown option and none of the other arguments, so the GBK file
  // names stay as they were.
  take_file_names(kept.options, parse_options({"-i", "问题.txt", "--nothing"}));
  EXPECT_THAT(kept.options.inputs, ElementsAre("\xCE\xCA\xCC\xE2.txt"));
}

// --help is no usage error: the usage text goes to standard output with kExitOk, and standard
// error stays empty.
TEST(CliOptions, HelpGoesToStandardOutput) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_cli({"--help"}, in, out, err), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("usage: lexomir-cli"));
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace lexomir
