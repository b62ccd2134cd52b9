// What a spreadsheet program makes of a written workbook, through openpyxl (Debian's, hence its python3,
// which the Windows build under Wine cannot start).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/workbook/formula_sheets.h"
#include "workbook/workbook_writer.h"

namespace lexomir::testing {
namespace {

// One line per cell, "sheet!A1 type value".
std::string as_openpyxl_sees_it(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c 'import sys, openpyxl\n"
      "book = openpyxl.load_workbook(sys.argv[1])\n"
      "for ws in book.worksheets:\n"
      "  for row in ws.iter_rows():\n"
      "    for c in row:\n"
      "      if c.value is not None: print(ws.title + \"!\" + c.coordinate, c.data_type, c.value)\n' " +
      path;
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

TEST(WorkbookWriter, ASpreadsheetSeesTextCellsNeverFormulas) {
  TempDir folder;
  const std::string path = folder.file("answers.xlsx");
  const WorkbookWritten written = write_workbook(path, formula_like_sheets());
  ASSERT_TRUE(written.ok) << written.error;

  EXPECT_EQ(as_openpyxl_sees_it(path),
            "titles!A1 s title\ntitles!B1 s result\n"
            "titles!A2 s =1+1\ntitles!B2 s =HYPERLINK(\"http://x/?\"&A1,\"点\")；\n"
            "titles!A3 s +1+2\ntitles!B3 s @SUM(A1)\n"
            "words!A1 s word\nwords!B1 s count\nwords!A2 s -3+4\nwords!B2 n 2\n");
}

}  // namespace
}  // namespace lexomir::testing
