#pragma once
// What a spreadsheet program makes of a written workbook, through openpyxl (Debian's, hence its python3,
// which the Windows build under Wine cannot start): for the tests that read back a workbook they wrote.
#include <cstdio>
#include <string>

namespace lexomir::testing {

// What a script given the workbook as `book` prints, run by Debian's python3 with its openpyxl.
inline std::string openpyxl_output(const std::string& script, const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c 'import sys, openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n" + script +
      "' " + path;
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

}  // namespace lexomir::testing
