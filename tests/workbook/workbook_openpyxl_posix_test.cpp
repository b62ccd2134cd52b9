// What a spreadsheet program makes of a written workbook, through openpyxl (Debian's, hence its python3,
// which the Windows build under Wine cannot start).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/spawn.h"
#include "tests/support/temp_folder.h"
#include "tests/workbook/formula_sheets.h"
#include "workbook/workbook_writer.h"

namespace lexomir::testing {
namespace {

// What a script given the workbook as `book` prints, run by Debian's python3 with its openpyxl.
std::string openpyxl_output(const std::string& script, const std::string& path) {
  ProgramRun run;
  run.args = {"/usr/bin/python3", "-c",
              "import sys, openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n" + script, path};
  const ProgramOutcome outcome = run_to_end(run);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  return outcome.out;
}

// One line per cell, "sheet!A1 type value".
std::string as_openpyxl_sees_it(const std::string& path) {
  return openpyxl_output(
      "for ws in book.worksheets:\n"
      "  for row in ws.iter_rows():\n"
      "    for c in row:\n"
      "      if c.value is not None: print(ws.title + \"!\" + c.coordinate, c.data_type, c.value)\n",
      path);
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

// The charts as openpyxl reads them back: "sheet kind direction grouping reversed series-name=values|labels".
std::string charts_as_openpyxl_sees_them(const std::string& path) {
  return openpyxl_output(
      "for ws in book.worksheets:\n"
      "  for ch in ws._charts:\n"
      "    reversed_names = ch.y_axis.scaling.orientation == \"maxMin\" or ch.x_axis.scaling.orientation == "
      "\"maxMin\"\n"
      "    series = [s.tx.strRef.f + \"=\" + s.val.numRef.f + \"|\" + s.cat.strRef.f for s in ch.series]\n"
      "    print(ws.title, ch.tagname, ch.barDir, ch.grouping, reversed_names, \" \".join(series))\n",
      path);
}

TEST(WorkbookWriter, AChartIsANativeChartOfTheSheetsFirstRows) {
  TempDir folder;
  WorkbookSheet words{"词频", {"词", "标题数"}, {}};
  for (int i = 0; i < 30; ++i)
    words.rows.push_back({{"词" + std::to_string(i)}, WorkbookCell::of_number(30 - i)});
  words.chart = WorkbookChart{"前 20 个词", false, 0, {1}, 20, 3};
  WorkbookSheet keywords{"目标关键词", {"关键词", "整词", "被切开"}, {}};
  keywords.rows.push_back({{"二手房"}, WorkbookCell::of_number(2), WorkbookCell::of_number(1)});
  keywords.chart = WorkbookChart{"关键词", true, 0, {1, 2}, 20, 4};
  const std::string path = folder.file("charts.xlsx");
  const WorkbookWritten written = write_workbook(path, {keywords, words});
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(charts_as_openpyxl_sees_them(path),
            "目标关键词 barChart bar stacked True "
            "'目标关键词'!$B$1='目标关键词'!$B$2|'目标关键词'!$A$2 "
            "'目标关键词'!$C$1='目标关键词'!$C$2|'目标关键词'!$A$2\n"
            "词频 barChart bar clustered True '词频'!$B$1='词频'!$B$2:$B$21|'词频'!$A$2:$A$21\n");
}

}  // namespace
}  // namespace lexomir::testing
