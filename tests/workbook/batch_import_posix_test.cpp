// Files a spreadsheet user has, each either read as the columns they see or refused with a reason; and rows
// copied back as cells a spreadsheet takes as text. No display: the model and the import are toolkit-free.
#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <random>

#include "segmentation/search_service.h"
#include "tests/support/temp_folder.h"
#include "tests/workbook/zip_parts.h"
#include "window/batch_import_sniff.h"
#include "window/batch_import_titles.h"
#include "window/batch_import_tsv.h"
#include "window/batch_rows.h"
#include "window/batch_titles.h"

namespace lexomir::testing {
namespace {

using ui::TitleList;

void write(const std::string& path, const std::string& bytes) {
  // Binary mode, so CR LF, NULs and other raw bytes reach the file exactly as given.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A workbook of one sheet with the given rows, shared strings and styles.
void make_workbook(const std::string& path, const std::string& rows, const std::string& strings = "<sst/>",
                   const std::string& styles = "") {
  // A minimal workbook: a workbook part naming one sheet, the shared strings and sheet1's rows; a
  // styles part is added only when styles are given.
  std::map<std::string, std::string> parts = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
  if (!styles.empty()) parts["xl/styles.xml"] = styles;
  make_zip(path, parts);
}

std::string utf16le(const std::u16string& text) {
  // Starts with the UTF-16LE byte order mark, then writes each code unit low byte first.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string random_bytes(std::size_t size, unsigned seed) {
  // Seeded, so the same bytes come out on every run.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

class BatchImport : public ::testing::Test {
 protected:
  TempDir folder_;
};

TEST_F(BatchImport, RefusesWhatIsNoListOfTitlesAndSaysWhatItLooksLike) {
  make_zip(folder_.file("book.xlsx"), {{"xl/workbook.xml", "<workbook/>"}});
  std::string renamed;
  {
    std::ifstream in(folder_.file("book.xlsx"), std::ios::binary);
    // Reads a real zip-based workbook back as bytes so that it can be written again under a .txt
    // name.
    renamed.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string xls = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + random_bytes(2000, 1);
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;
  };
  // The extension never decides the verdict: old-Excel bytes named .txt or .xlsx are still named
  // as such, and a single NUL or escape byte in otherwise readable text makes it "not a text
  // file". Empty or whitespace-only input, including the ideographic space U+3000 in UTF-16, gives
  // no titles, and so does a CSV with only a header row.
  const Case cases[] = {
      {"random.txt", random_bytes(4096, 7), "这不是文本文件"},
      {"random-even.txt", random_bytes(1000, 3), "这不是文本文件"},
      {"old.xls", xls, "这是旧版 Excel 文件（.xls），请另存为 .xlsx 后导入"},
      {"old-renamed.txt", xls, "这是旧版 Excel 文件（.xls），请另存为 .xlsx 后导入"},
      {"old-renamed.xlsx", xls, "这是旧版 Excel 文件（.xls），请另存为 .xlsx 后导入"},
      {"picture.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + random_bytes(500, 2), "PNG 图片"},
      {"book.txt", renamed, "扩展名改回 .xlsx"},
      {"nul.txt", std::string("北京\0大学\n", 14), "这不是文本文件"},
      {"escape.txt", "北京\x1B[2J大学\n", "这不是文本文件"},
      // UTF-16 with a lone surrogate: bytes that only look like UTF-16.
      {"surrogate.txt", utf16le(u"北京\n") + std::string("\x00\xD8\x41\x00", 4), "这不是文本文件"},
      {"empty.txt", "", "没有标题"},
      {"blank.txt", " \r\n\t\n  \n", "没有标题"},
      {"blank16.txt", utf16le(u"  \r\n\x3000\r\n"), "没有找到标题"},
      {"header-only.csv", "标题\r\n", "没有找到标题"},
  };
  for (const Case& each : cases) {
    write(folder_.file(each.name), each.bytes);
    const TitleList list = ui::read_titles_file(folder_.file(each.name));
    EXPECT_FALSE(list.ok) << each.name;
    EXPECT_TRUE(list.titles.empty()) << each.name;
    // Each refusal has ok false, no titles, and an error containing the case's phrase.
    EXPECT_NE(list.error.find(each.said), std::string::npos) << each.name << ": " << list.error;
  }
}

TEST_F(BatchImport, ReadsColumnsOfTabSeparatedTextCsvAndPaste) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> titles;
    std::size_t column;
    bool header;
  };
  // column is zero-based; header is true when the first row is taken as column names, as with 标题,
  // Title, 关键词： and Keyword here, but a header word further down stays a title.
  const Case cases[] = {
      // Excel's "Unicode text": UTF-16 with tabs between the cells.
      {"unicode.txt",
       utf16le(u"ID\t标题\r\n1\t北京大学\r\n2\t图书馆 开放时间\r\n"),
       {"北京大学", "图书馆 开放时间"},
       1,
       true},
      // IDs in column A, no header: the column of text is the titles'.
      {"ids.csv", "1,北京大学\r\n2,\"图书馆, 开放时间\"\r\n", {"北京大学", "图书馆, 开放时间"}, 1, false},
      {"header.csv", "Title,id\r\n北京大学,1\r\n", {"北京大学"}, 0, true},
      {"keyword.csv", "序号,关键词：\n1,减肥食谱\n", {"减肥食谱"}, 1, true},
      // A cell that only holds a header word further down is a title like any other.
      {"lines.txt", "北京大学\n标题\n", {"北京大学", "标题"}, 0, false},
      {"first-line.txt", "Keyword\n北京大学\n", {"北京大学"}, 0, true},
  };
  for (const Case& each : cases) {
    write(folder_.file(each.name), each.bytes);
    const TitleList list = ui::read_titles_file(folder_.file(each.name));
    ASSERT_TRUE(list.ok) << each.name << ": " << list.error;
    EXPECT_EQ(list.titles, each.titles) << each.name;
    EXPECT_EQ(list.column, each.column) << each.name;
    EXPECT_EQ(list.header, each.header) << each.name;
  }

  // The user's choice of column and word on the header row hold for CSV as for a workbook.
  ui::TitleImportOptions options;
  // An explicit column and header choice overrides detection, so "Title" becomes a title; columns
  // labels each column with its letter and first-row cell.
  options.column = 0;
  options.header = false;
  const TitleList ids = ui::read_titles_file(folder_.file("header.csv"), options);
  ASSERT_TRUE(ids.ok);
  EXPECT_EQ(ids.titles, (std::vector<std::string>{"Title", "北京大学"}));
  EXPECT_EQ(ids.columns, (std::vector<std::string>{"A：Title", "B：id"}));

  // Two columns copied from a sheet and pasted.
  const TitleList pasted = ui::read_titles_text("7\t北京大学\r\n8\t图书馆\r\n");
  ASSERT_TRUE(pasted.ok);
  EXPECT_EQ(pasted.titles, (std::vector<std::string>{"北京大学", "图书馆"}));
  EXPECT_FALSE(ui::read_titles_text(std::string("a\0b", 3)).ok);
}

TEST_F(BatchImport, WorkbookCellsAreWhatTheSheetShows) {
  // A cell's s attribute indexes cellXfs: 0 is general, 1 the built-in format 14, 2 the custom
  // year-and-month format 164, 3 the custom format 165, and 4 the built-in format 22.
  const std::string styles =
      R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;"/>)"
      R"(<numFmt numFmtId="165" formatCode="[Red]0.00"/></numFmts>)"
      R"(<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>)"
      R"(<xf numFmtId="22"/></cellXfs></styleSheet>)";
  // Row 1 is a shared string and is taken as the header; rows 2 to 12 each hold one kind of cell:
  // numbers, numbers with date and other formats, a formula with a cached result, a formula with
  // none, error cells and a large number.
  const std::string rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                           R"(<row r="2"><c r="A2"><v>100000</v></c></row>)"
                           R"(<row r="3"><c r="A3"><v>0.30000000000000004</v></c></row>)"
                           R"(<row r="4"><c r="A4" s="1"><v>45292</v></c></row>)"
                           R"(<row r="5"><c r="A5" s="2"><v>45292</v></c></row>)"
                           R"(<row r="6"><c r="A6" s="3"><v>12.5</v></c></row>)"
                           R"(<row r="7"><c r="A7" s="4"><v>45292.5</v></c></row>)"
                           R"(<row r="8"><c r="A8" t="str"><f>A1&amp;"食谱"</f><v>减肥食谱</v></c></row>)"
                           R"(<row r="9"><c r="A9"><f>1/0</f></c></row>)"
                           R"(<row r="10"><c r="A10" t="e"><f>1/0</f><v>#DIV/0!</v></c></row>)"
                           R"(<row r="11"><c r="A11" t="e"><v>#N/A</v></c></row>)"
                           R"(<row r="12"><c r="A12"><v>1E+20</v></c></row>)";
  make_workbook(folder_.file("kinds.xlsx"), rows, "<sst><si><t>标题</t></si></sst>", styles);
  const TitleList list = ui::read_titles_file(folder_.file("kinds.xlsx"));
  ASSERT_TRUE(list.ok) << list.error;
  EXPECT_TRUE(list.header);
  // Cells come out as the sheet shows them: 100000 is not written in exponent form, the float
  // noise in 0.3 is gone, both date formats give ISO dates, and the half day gives 12:00:00. The
  // two error cells and the formula with no result are left out and reported in the notes.
  EXPECT_EQ(list.titles, (std::vector<std::string>{"100000", "0.3", "2024-01-01", "2024-01-01", "12.5",
                                                   "2024-01-01 12:00:00", "减肥食谱", "1E+20"}));
  std::string notes;
  for (const std::string& note : list.notes) notes += note + "\n";
  EXPECT_NE(notes.find("2 个错误值单元格"), std::string::npos) << notes;
  EXPECT_NE(notes.find("1 个没有计算结果的公式单元格"), std::string::npos) << notes;
  EXPECT_NE(notes.find("第一行是列名"), std::string::npos) << notes;
}

TEST_F(BatchImport, TitlesTooLongToAskAreMarkedAndHugeCellsAreCut) {
  const std::size_t longest = longest_question_bytes();
  // Exactly the longest askable length in ASCII, so the first line can be asked and the second,
  // one byte longer, cannot.
  const std::string askable(longest, 'a');
  // Chinese takes two bytes in GBK: one character past the limit.
  std::string chinese;
  while (chinese.size() / 3 * 2 <= longest) chinese += "减";
  // 5 MiB (5 << 20 bytes) per cell; each such cell must be cut to kLongestKeptTitle, with a note
  // saying only its beginning was kept.
  const std::string huge(5u << 20, 'x');
  write(folder_.file("long.txt"), askable + "\n" + askable + "b\n" + chinese + "\n" + huge + "\n北京\n");
  make_workbook(folder_.file("huge.xlsx"),
                R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + huge + "减" + huge +
                    R"(</t></is></c></row><row r="2"><c r="A2" t="s"><v>0</v></c></row>)",
                "<sst><si><t>" + huge + "</t></si></sst>");
  for (const char* name : {"long.txt", "huge.xlsx"}) {
    const TitleList list = ui::read_titles_file(folder_.file(name));
    ASSERT_TRUE(list.ok) << name << ": " << list.error;
    for (const std::string& title : list.titles) EXPECT_LE(title.size(), ui::kLongestKeptTitle) << name;
    std::string notes;
    for (const std::string& note : list.notes) notes += note + "\n";
    EXPECT_NE(notes.find("只保留了开头"), std::string::npos) << name << notes;
  }
  const TitleList list = ui::read_titles_file(folder_.file("long.txt"));
  ASSERT_EQ(list.titles.size(), 5u);
  // Rows 1 and 2 are over the limit, and row 3, the huge line, is still over it after being cut;
  // rows 0 and 4 can be asked.
  EXPECT_EQ(list.unaskable, (std::vector<std::size_t>{1, 2, 3}));

  // The row says so before the run, and keeps waiting otherwise.
  ui::BatchRows model;
  // Titles marked unaskable show unaskable_status before any run, and the others show 等待.
  model.set_titles(list.titles, list.unaskable);
  EXPECT_EQ(ui::status_text(model.rows()[0]), "等待");
  EXPECT_EQ(ui::status_text(model.rows()[1]), ui::unaskable_status());
  EXPECT_NE(ui::unaskable_status().find("not_sent"), std::string::npos);
}

TEST_F(BatchImport, ReadingCanBeFollowedAndStopped) {
  std::string rows;
  for (int row = 1; row <= 20000; ++row) {
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
            "\" t=\"inlineStr\"><is><t>标题" + std::to_string(row) + "</t></is></c></row>";
  }
  make_workbook(folder_.file("rows.xlsx"), rows);
  write(folder_.file("rows.txt"), "北京\n大学\n");
  for (const char* name : {"rows.xlsx", "rows.txt"}) {
    std::size_t calls = 0;
    ui::TitleImportOptions options;
    // The callback returns false on its second call, so both files, even the two-line text, must
    // report progress at least twice and end with kImportStopped instead of a partial list.
    options.progress = [&calls](std::size_t done, std::size_t total) {
      EXPECT_LE(done, total);
      return ++calls < 2;
    };
    const TitleList stopped = ui::read_titles_file(folder_.file(name), options);
    EXPECT_FALSE(stopped.ok) << name;
    EXPECT_EQ(stopped.error, ui::kImportStopped) << name;
  }
  // With no callback the whole workbook is read, in order, ending with its last row.
  const TitleList whole = ui::read_titles_file(folder_.file("rows.xlsx"));
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.titles.size(), 20000u);
  EXPECT_EQ(whole.titles.back(), "标题20000");
}

TEST(BatchCopy, CellsThatLookLikeFormulasAreEscapedAsInTheCsvExport) {
  // Cells starting with =, -, + or @ get a leading apostrophe, and tab, CR and LF inside a cell
  // each become a space, so "a\tb\r\nc" becomes "a b  c".
  EXPECT_EQ(ui::clipboard_row({"=SUM(A1:A2)", "-减肥食谱", "+1", "@x", "a\tb\r\nc", "北京"}),
            "'=SUM(A1:A2)\t'-减肥食谱\t'+1\t'@x\ta b  c\t北京");
  ui::BatchRows model;
  model.set_titles({"=HYPERLINK(\"http://x\")"});
  // A fresh row copies as the escaped title, two empty cells and the waiting status.
  EXPECT_EQ(ui::row_tsv(model.rows()[0]), "'=HYPERLINK(\"http://x\")\t\t\t等待");
}

TEST(BatchModelAnswers, AnAnswerNotYetExportedIsKnown) {
  ui::BatchRows model;
  model.set_titles({"北京", "大学"});
  EXPECT_FALSE(model.has_unexported_answers());
  Answer answer;
  answer.kind = AnswerKind::kSkipped;
  // Any answer, even a skipped one, counts as unexported until mark_exported; loading new titles
  // clears the flag.
  model.set_answer(0, answer);
  EXPECT_TRUE(model.has_unexported_answers());
  model.mark_exported();
  EXPECT_FALSE(model.has_unexported_answers());
  model.set_answer(1, answer);
  EXPECT_TRUE(model.has_unexported_answers());
  model.set_titles({"新"});
  EXPECT_FALSE(model.has_unexported_answers());
}

TEST(BatchLength, ALongBatchIsSaidWithItsTime) {
  // kLongBatch titles alone give no note with these arguments; 10000 titles give a note naming the
  // count and a time of 2 小时 47 分钟.
  EXPECT_FALSE(ui::long_batch_note(ui::kLongBatch, 1.0, 1));
  const auto note = ui::long_batch_note(10000, 1.0, 2);
  ASSERT_TRUE(note);
  EXPECT_NE(note->find("10000 个标题"), std::string::npos) << *note;
  EXPECT_NE(note->find("2 小时 47 分钟"), std::string::npos) << *note;
}

}  // namespace
}  // namespace lexomir::testing
