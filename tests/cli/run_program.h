#pragma once
// The built lexomir-cli, started as a user would start it: arguments, standard input, exit status.
#include <string>
#include <vector>

#include "tests/support/spawn.h"

namespace lexomir::testing {

// A run of the program with these arguments; out_path: where standard output goes instead of a file of the
// run (such as /dev/full).
inline ProgramRun cli_run(const std::vector<std::string>& args, const std::string& input = "",
                          const std::string& out_path = "") {
  ProgramRun run;
  run.args = {LEXOMIR_CLI_PROGRAM};
  run.args.insert(run.args.end(), args.begin(), args.end());
  run.input = input;
  run.out_path = out_path;
  return run;
}

inline ProgramOutcome run_program(const std::vector<std::string>& args, const std::string& input = "",
                                  const std::string& out_path = "") {
  return run_to_end(cli_run(args, input, out_path));
}

}  // namespace lexomir::testing
