#pragma once
// What a spreadsheet program makes of a written workbook, through openpyxl (Debian's, hence its python3,
// which the Windows build under Wine cannot start): for the tests that read back a workbook they wrote.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/spawn.h"

namespace lexomir::testing {

// What a script given the workbook as `book` prints, run by Debian's python3 with its openpyxl.
inline std::string openpyxl_output(const std::string& script, const std::string& path) {
  ProgramRun run;
  run.args = {"/usr/bin/python3", "-c",
              "import sys, openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n" + script, path};
  const ProgramOutcome outcome = run_to_end(run);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  return outcome.out;
}

}  // namespace lexomir::testing
