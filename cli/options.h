#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace lexomir {

// The batch's own options and those of the tool around it.
struct CliOptions : BatchOptions {
  // The proxy box's text, one per -x (and per line of --proxy-file); none connects directly. Question
  // pages take them in turn.
  std::vector<std::string> proxies;
  std::vector<std::string> proxy_files;
  std::string output;  // a file instead of standard output
  bool resume = false;
  std::vector<std::string> inputs;  // files of questions, one per line
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::string keywords_file;       // --keywords: target keywords, one per line
  std::string summary;             // --summary: an answer file to sum up instead of asking anything
  std::optional<std::size_t> top;  // --top: the words a summary lists
  std::vector<std::string> texts;  // one question each, "-" for standard input; none means standard input
};

// Bytes of one argument: which (0-based among the arguments after the program name) and where in it.
struct ArgumentBytes {
  std::size_t argument = 0;
  std::size_t begin = 0;
  std::size_t length = 0;
};

struct ParsedOptions {
  CliOptions options;
  std::string error;  // one line saying what was wrong; empty when the arguments were understood
  // The passwords of the -x proxies, where the arguments hold them: a process's arguments are for every
  // local user to read (ps, /proc/PID/cmdline), so the program blanks them once it has read them.
  std::vector<ArgumentBytes> secrets;
};

// The arguments after the program name, the way getopt_long reads them: combined short options ("-qh"),
// "--name=value", "--" ends the options, options and texts in any order.
ParsedOptions parse_options(const std::vector<std::string>& args);

// Puts the file names (-i, -o, --proxy-file) of names, the same arguments parsed in another encoding, in
// place of those of options; nothing changes when the two were not read alike.
void take_file_names(CliOptions& options, const ParsedOptions& names);

extern const char kUsage[];

}  // namespace lexomir
