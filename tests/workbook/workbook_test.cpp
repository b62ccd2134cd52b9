// Spreadsheet files made by hand, by the writer and by a spreadsheet library, read back.
#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/temp_folder.h"
#include "tests/workbook/formula_sheets.h"
#include "tests/workbook/zip_parts.h"
#include "workbook/workbook_reader.h"
#include "workbook/workbook_writer.h"

namespace lexomir::testing {
namespace {

const std::string kWorkbookXml =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="标题" sheetId="1" r:id="rId7"/><sheet name="other" sheetId="2" r:id="rId8"/>)"
    R"(</sheets></workbook>)";
const std::string kRelations =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId8" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId7" Target="/xl/worksheets/titles.xml"/></Relationships>)";

// Every element carries an x: prefix bound to the main namespace, and the rows passed in go inside
// sheetData unchanged.
std::string sheet(const std::string& rows) {
  return R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)" +
         rows + "</x:sheetData></x:worksheet>";
}

TEST(WorkbookReader, TakesTheFirstSheetWithEveryKindOfString) {
  TempDir folder;
  // String 0 is plain. String 1 is two rich-text runs joined, keeping the preserved trailing
  // space, which gives "图书馆 ". String 2 carries a phonetic rPh reading that is left out, so it
  // gives "东京".
  const std::string strings =
      R"(<sst><si><t>北京大学</t></si><si><r><t>图书</t></r><r><t xml:space="preserve">馆 </t></r></si>)"
      R"(<si><t>东京</t><rPh><t>とうきょう</t></rPh></si></sst>)";
  // A cell with no r attribute takes the column after the previous cell, and a row with no r takes
  // the row after the previous one. So the number lands in B3 and the third row becomes row 4.
  // C1's inline "a&amp;b" is decoded to "a&b", and the boolean 1 reads as "TRUE".
  const std::string rows =
      R"(<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="C1" t="inlineStr"><x:is><x:t>a&amp;b</x:t></x:is></x:c></x:row>)"
      R"(<x:row r="3"><x:c r="A3" t="s"><x:v>1</x:v></x:c><x:c t="n"><x:v>2024</x:v></x:c></x:row>)"
      R"(<x:row><x:c t="s"><x:v>2</x:v></x:c><x:c t="b"><x:v>1</x:v></x:c></x:row>)";
  make_zip(folder.file("t.xlsx"), {{"xl/workbook.xml", kWorkbookXml},
                                   {"xl/_rels/workbook.xml.rels", kRelations},
                                   {"xl/sharedStrings.xml", strings},
                                   {"xl/worksheets/sheet1.xml", sheet("")},
                                   {"xl/worksheets/titles.xml", sheet(rows)}});
  std::string error;
  const auto read = read_first_worksheet(folder.file("t.xlsx"), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->name, "标题");
  // Three columns, because C1 is the furthest cell. column_texts gives only the filled cells of a
  // column, so row 2, which is empty, adds nothing.
  EXPECT_EQ(read->columns, 3u);
  EXPECT_EQ(column_texts(*read, 0), (std::vector<std::string>{"北京大学", "图书馆 ", "东京"}));
  EXPECT_EQ(column_texts(*read, 1), (std::vector<std::string>{"2024", "TRUE"}));
  EXPECT_EQ(column_texts(*read, 2), (std::vector<std::string>{"a&b"}));
}

TEST(WorkbookReader, RefusesWhatIsNoWorkbookOrTooMuch) {
  TempDir folder;
  std::ofstream(folder.file("notes.xlsx")) << "北京大学\n";
  make_zip(folder.file("no-workbook.xlsx"), {{"word/document.xml", "<w/>"}});
  make_zip(folder.file("bad-xml.xlsx"), {{"xl/workbook.xml", "<workbook><sheets>"}});
  make_zip(folder.file("bad-string.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"},
            {"xl/worksheets/sheet1.xml", sheet(R"(<row><c t="s"><v>5</v></c></row>)")}});
  // Highly compressible: the part is small in the zip and large out of it.
  make_zip(folder.file("bomb.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"},
            {"xl/worksheets/sheet1.xml",
             sheet("<row><c t=\"inlineStr\"><is><t>" + std::string(4 << 20, 'a') + "</t></is></c></row>")}});
  // Row 1048577 is one past the last worksheet row.
  make_zip(folder.file("far.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"},
            {"xl/worksheets/sheet1.xml", sheet(R"(<row r="1048577"><c><v>1</v></c></row>)")}});
  // Rows 0 and -1 are refused, and the message quotes the number as it was written.
  make_zip(folder.file("row-zero.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"},
            {"xl/worksheets/sheet1.xml", sheet(R"(<row r="0"><c><v>1</v></c></row>)")}});
  make_zip(folder.file("row-word.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"},
            {"xl/worksheets/sheet1.xml", sheet(R"(<row r="-1"><c><v>1</v></c></row>)")}});
  // The limits are lowered to 1 MB so that the 4 MiB run of 'a', which is small once compressed,
  // goes over them.
  WorksheetLimits limits;
  limits.largest_part = 1 << 20;
  limits.largest_sheet = 1 << 20;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"notes.xlsx", "is not an .xlsx workbook"},
      {"no-workbook.xlsx", "no xl/workbook.xml"},
      {"bad-xml.xlsx", "not well-formed XML"},
      {"bad-string.xlsx", "does not hold"},
      {"bomb.xlsx", "larger than 1 MB"},
      {"far.xlsx", "more rows"},
      {"row-zero.xlsx", "a row of the worksheet is numbered '0' (rows are numbered from 1)"},
      {"row-word.xlsx", "a row of the worksheet is numbered '-1' (rows are numbered from 1)"},
      {"missing.xlsx", "is not an .xlsx workbook"},
  };
  // Only a part of each message is checked. The never-created missing.xlsx is reported the same
  // way as a file that is not a zip.
  for (const auto& [name, said] : cases) {
    std::string error;
    EXPECT_FALSE(read_first_worksheet(folder.file(name), error, limits)) << name;
    EXPECT_NE(error.find(said), std::string::npos) << name << ": " << error;
  }
}

// A workbook small on disk that names far more than it holds: one shared string of 1 MB in 16,000 cells would
// be 16 GB of cells; rows that repeat would give a column more cells than a worksheet has rows, and the
// sheet more cells than memory should hold.
TEST(WorkbookReader, WhatCellsExpandToIsBounded) {
  TempDir folder;
  std::string cells;
  // 16000 rows each reference one string of 1 MiB, about 16 GB if every cell were expanded. Yet
  // the zip stays under 8 KiB, and the 64 MB text bound stops the read.
  for (int row = 1; row <= 16000; ++row) cells += R"(<row><c t="s"><v>0</v></c></row>)";
  make_zip(folder.file("expands.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"},
            {"xl/sharedStrings.xml", "<sst><si><t>" + std::string(1 << 20, 'a') + "</t></si></sst>"},
            {"xl/worksheets/sheet1.xml", sheet(cells)}});
  EXPECT_LT(std::filesystem::file_size(folder.file("expands.xlsx")), 8u << 10);
  std::string error;
  EXPECT_FALSE(read_first_worksheet(folder.file("expands.xlsx"), error));
  EXPECT_EQ(error, "the worksheet's cells hold more than 64 MB of text");

  std::string repeated;
  // Row 1 is repeated five times with A1 and B1, so each column gets 5 cells and the sheet gets 10
  // cells.
  for (int i = 0; i < 5; ++i) repeated += R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)";
  make_zip(folder.file("repeats.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"}, {"xl/worksheets/sheet1.xml", sheet(repeated)}});
  WorksheetLimits limits;
  // 5 cells in a column is more than most_rows = 4.
  limits.most_rows = 4;
  EXPECT_FALSE(read_first_worksheet(folder.file("repeats.xlsx"), error, limits));
  EXPECT_EQ(error, "a column of the worksheet has more cells than a worksheet has rows (its rows repeat)");
  // With most_rows at 5 the rows are accepted, but 10 cells is more than most_cells = 9.
  limits.most_rows = 5;
  limits.most_cells = 9;
  EXPECT_FALSE(read_first_worksheet(folder.file("repeats.xlsx"), error, limits));
  EXPECT_EQ(error, "the worksheet has more than 9 cells that hold something");
  // Up to the bounds, the same cells are read.
  limits.most_cells = 10;
  limits.most_text = 10;
  const auto read = read_first_worksheet(folder.file("repeats.xlsx"), error, limits);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->cells.size(), 10u);
}

// XFD1048576 is the last cell of a worksheet. It is stored zero-based as row 1048575 and column
// 16383, and it gives one cell rather than the whole grid before it.
TEST(WorkbookReader, AFarCellCostsOneCell) {
  TempDir folder;
  make_zip(folder.file("far.xlsx"),
           {{"xl/workbook.xml", "<workbook/>"},
            {"xl/worksheets/sheet1.xml", sheet(R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)")}});
  std::string error;
  const auto read = read_first_worksheet(folder.file("far.xlsx"), error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->cells.size(), 1u);
  EXPECT_EQ(read->cells[0].row, 1048575u);
  EXPECT_EQ(read->cells[0].column, 16383u);
}

TEST(WorkbookWriter, WordsAreTextNeverFormulas) {
  TempDir folder;
  const std::string path = folder.file("answers.xlsx");
  const WorkbookWritten written = write_workbook(path, formula_like_sheets());
  ASSERT_TRUE(written.ok) << written.error;

  std::string error;
  const auto read = read_first_worksheet(path, error);
  ASSERT_TRUE(read) << error;
  // The texts that look like formulas come back as the same strings, each column below its header.
  EXPECT_EQ(column_texts(*read, 0), (std::vector<std::string>{"title", "=1+1", "+1+2"}));
  EXPECT_EQ(column_texts(*read, 1),
            (std::vector<std::string>{"result", "=HYPERLINK(\"http://x/?\"&A1,\"点\")；", "@SUM(A1)"}));
}

// A user's folders and files are named in Chinese: on Windows such a name is no name in the system's code
// page unless that page is 936, so the file must be opened by its Unicode name.
TEST(Workbook, WrittenAndReadUnderAChineseName) {
  TempDir folder;
  // The name has full-width parentheses as well as Chinese characters.
  const std::string path = folder.file("标题（第一批）.xlsx");
  WorkbookSheet titles{"标题", {"标题"}, {}};
  titles.rows.push_back({{"北京大学"}});
  const WorkbookWritten written = write_workbook(path, {titles});
  ASSERT_TRUE(written.ok) << written.error;

  std::string error;
  const auto read = read_first_worksheet(path, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->name, "标题");
  // The header "标题" is read back as the column's first text, ahead of the data row.
  EXPECT_EQ(column_texts(*read, 0), (std::vector<std::string>{"标题", "北京大学"}));
}

TEST(WorkbookWriter, ALongTextIsCutAtWhatACellHoldsAndCounted) {
  TempDir folder;
  std::string long_text;
  // Each 词 takes 3 bytes in UTF-8, so the cut text must be kLongestCellCharacters × 3 bytes long.
  for (std::size_t i = 0; i < kLongestCellCharacters + 5; ++i) long_text += "词";
  // The sheet is named "s" with an empty header and a single row of one cell, so the only cell
  // read back is the long one.
  const WorkbookWritten written = write_workbook(folder.file("long.xlsx"), {{"s", {}, {{{long_text}}}}});
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.cells_cut, 1u);
  std::string error;
  const auto read = read_first_worksheet(folder.file("long.xlsx"), error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->cells.size(), 1u);
  EXPECT_EQ(read->text(read->cells[0]).size(), kLongestCellCharacters * 3);
}

TEST(WorkbookWriter, AFailedWriteLeavesTheOldFile) {
  TempDir folder;
  std::ofstream(folder.file("old.xlsx")) << "old";
  // A sheet name Excel refuses makes the workbook fail before anything is replaced.
  const WorkbookWritten written = write_workbook(folder.file("old.xlsx"), {{"bad/name", {}, {}}});
  EXPECT_FALSE(written.ok);
  EXPECT_FALSE(written.error.empty());
  std::ifstream in(folder.file("old.xlsx"));
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "old");
}

}  // namespace
}  // namespace lexomir::testing
