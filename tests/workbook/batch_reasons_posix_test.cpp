// Every reason the batch window gives for a file it cannot import or export, in Chinese with what to do,
// from real files that fail each way; lexomir-cli's English texts below are left as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "batch/proxy_list.h"
#include "tests/support/temp_folder.h"
#include "tests/workbook/zip_parts.h"
#include "window/batch_export.h"
#include "window/batch_reasons.h"
#include "window/batch_titles.h"
#include "workbook/workbook_reader.h"

namespace lexomir::testing {
namespace {

// The file is opened in binary mode, so the bytes land unchanged; any earlier content is replaced.
// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// anything reads it.
void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The zip holds only xl/workbook.xml and one sheet part, with no relationships and no shared
// strings. A row that uses a t="s" cell therefore points into a string table that does not exist.
void make_workbook(const std::string& path, const std::string& workbook, const std::string& rows) {
  make_zip(path,
           {{"xl/workbook.xml", workbook},
            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}});
}

// A well-formed workbook with a single sheet, so a case built on it can fail only because of its
// rows.
constexpr char kWorkbook[] = R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)";

// English words left in a reason: runs of Latin letters other than the names a Chinese user reads as they
// are.
::testing::AssertionResult all_chinese(const std::string& reason) {
  // Built once for every call. It needs two or more letters, so single letters pass. In "IPv6" it
  // matches "IPv" because the digit ends the run, which is why "IPv" is allowed beside "IP".
  static const std::regex word("[A-Za-z]{2,}");
  for (auto it = std::sregex_iterator(reason.begin(), reason.end(), word); it != std::sregex_iterator();
       ++it) {
    const std::string found = it->str();
    if (found != "Excel" && found != "xlsx" && found != "CSV" && found != "IP" && found != "IPv" &&
        found != "http") {
      return ::testing::AssertionFailure() << "\"" << found << "\" in " << reason;
    }
  }
  return ::testing::AssertionSuccess();
}

// A single waiting row; the exports below fail on their path, so what the row holds does not
// matter.
std::vector<ui::BatchRow> one_row() { return {{"北京大学", ui::RowState::kWaiting, std::nullopt, {}}}; }

class BatchReasons : public ::testing::Test {
 protected:
  TempDir folder_;
};

TEST_F(BatchReasons, AnImportSaysInChineseWhyAFileCannotBeRead) {
  // A folder whose name looks like a text file, and then a FIFO, a file that exists but is not
  // regular.
  std::filesystem::create_directory(folder_.file("folder.txt"));
  ASSERT_EQ(::mkfifo(folder_.file("pipe.txt").c_str(), 0600), 0);
  // The comma expression first writes an empty file and then yields its path. resize_file
  // stretches that file to one byte past the largest size the titles reader accepts, without
  // writing its content.
  std::filesystem::resize_file((write(folder_.file("huge.txt"), ""), folder_.file("huge.txt")),
                               ui::kLargestTitlesFile + 1);
  // Text under an .xlsx name is not a zip at all, while the next file is a zip with no
  // xl/workbook.xml. Both are meant to give the same kind, kNotWorkbook.
  write(folder_.file("notes.xlsx"), "北京大学\n");
  make_zip(folder_.file("no-workbook.xlsx"), {{"word/document.xml", "<document/>"}});
  make_workbook(folder_.file("broken-xml.xlsx"), "<workbook><sheets>", "");
  // Shared string 5 is asked for with no string table present; row 2000000 lies past the last
  // worksheet row, 1048576.
  make_workbook(folder_.file("no-string.xlsx"), kWorkbook,
                R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)");
  make_workbook(folder_.file("too-many-rows.xlsx"), kWorkbook,
                R"(<row r="2000000"><c r="A2000000"><v>1</v></c></row>)");
  write(folder_.file("quote.csv"), "标题\n北京\"大学\n");
  write(folder_.file("after-quote.csv"), "\"北京\"大学\n");
  write(folder_.file("carriage.csv"), "北京\r大学,1\n");
  struct Case {
    const char* file;
    std::string reason;
    WorksheetFault below = WorksheetFault::kNone;  // the reader's kind, for a workbook
  };
  // Neither missing file is created, so both extensions must give the same reason.
  const Case cases[] = {
      {"missing.txt", "文件不存在"},
      {"missing.xlsx", "文件不存在"},
      {"folder.txt", "这是一个文件夹，不是文件"},
      {"pipe.txt", "这不是普通文件"},
      {"huge.txt", "文件太大，不像是标题列表"},
      {"notes.xlsx", "这不是 Excel 工作簿（.xlsx）", WorksheetFault::kNotWorkbook},
      {"no-workbook.xlsx", "这不是 Excel 工作簿（.xlsx）", WorksheetFault::kNotWorkbook},
      {"broken-xml.xlsx", "Excel 工作簿已损坏，请在 Excel 里打开并另存为 .xlsx 后再导入",
       WorksheetFault::kDamaged},
      {"no-string.xlsx", "Excel 工作簿已损坏，请在 Excel 里打开并另存为 .xlsx 后再导入",
       WorksheetFault::kDamaged},
      {"too-many-rows.xlsx", "工作表太大，超出了可以导入的大小；请只留下标题所在的列，或分成几个文件",
       WorksheetFault::kTooLarge},
      {"quote.csv", "CSV 文件第 2 行无法读取（单元格中间有引号）"},
      {"after-quote.csv", "CSV 文件第 1 行无法读取（带引号的单元格后面还有文字）"},
      {"carriage.csv", "CSV 文件第 1 行无法读取（单元格里有单独的回车符）"},
  };
  for (const Case& each : cases) {
    const ui::TitleList list = ui::read_titles_file(folder_.file(each.file));
    EXPECT_FALSE(list.ok) << each.file;
    EXPECT_EQ(list.error, each.reason) << each.file;
    EXPECT_TRUE(all_chinese(list.error)) << each.file;
    if (each.below != WorksheetFault::kNone) {
      // Below the window the reader still says it in its own words, with the kind beside them.
      std::string error;
      // The fault kind is read after this call, so it must come from that same read. The regex
      // asks for an English word of four or more letters in the reader's own message.
      EXPECT_FALSE(read_first_worksheet(folder_.file(each.file), error));
      EXPECT_EQ(last_worksheet_fault(), each.below) << each.file;
      EXPECT_TRUE(std::regex_search(error, std::regex("[a-z]{4,}"))) << each.file << ": " << error;
    }
  }
}

TEST_F(BatchReasons, AnExportSaysInChineseWhyAFileCannotBeWritten) {
  // Directories named folder.csv and folder.xlsx make the base path "folder" meet a directory
  // under both extensions. The first case fails because its parent folder does not exist.
  std::filesystem::create_directory(folder_.file("folder.csv"));
  std::filesystem::create_directory(folder_.file("folder.xlsx"));
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {folder_.file("no such folder/分词结果"), "文件夹不存在"},
      {folder_.file("folder"), "这个名字是一个文件夹，请换一个文件名"},
  };
  for (const Case& each : cases) {
    std::string error;
    // The same base path goes to both exporters, and each must give the same reason.
    EXPECT_FALSE(ui::export_csv(each.path + ".csv", one_row(), error)) << each.path;
    EXPECT_EQ(error, each.reason) << each.path;
    const WorkbookWritten written = ui::export_workbook(each.path + ".xlsx", one_row());
    EXPECT_FALSE(written.ok) << each.path;
    EXPECT_EQ(written.error, each.reason) << each.path;
    EXPECT_TRUE(all_chinese(error) && all_chinese(written.error));
  }
}

TEST(ProxyReasons, EachMistakeInTheProxiesBoxIsSaidInChinese) {
  const struct {
    const char* box;
    std::string reason;
  } cases[] = {
      {"1.2.3.4", "代理“1.2.3.4”写得不对：缺少“:端口号”（应为 IP地址:端口号）"},
      {"1.2.3.4:99999", "代理“1.2.3.4:***”写得不对：端口号应在 1 到 65535 之间（应为 IP地址:端口号）"},
      {"1.2.3.4:", "代理“1.2.3.4:***”写得不对：端口号不对（应为 IP地址:端口号）"},
      {"socks5://1.2.3.4:80", "代理“socks5:***”写得不对：只能用 http:// 代理（应为 IP地址:端口号）"},
      {"alice:SECRET",
       "代理“alice:***”写得不对：“用户名:密码”后面缺少“@IP地址:端口号”（应为 IP地址:端口号）"},
      {"@1.2.3.4:80", "代理“@1.2.3.4:***”写得不对：“@”前面的用户名是空的（应为 IP地址:端口号）"},
      {"[::1:80", "代理“[:***”写得不对：IPv6 地址缺少“]”（应为 IP地址:端口号）"},
      {"[zz]:80", "代理“[zz]:***”写得不对：IPv6 地址不对（应为 IP地址:端口号）"},
      {"a_b!:80", "代理“a_b!:***”写得不对：地址不对（应为 IP地址:端口号）"},
  };
  // A proxy that does not parse shows nothing after its first colon, which may be a password.
  for (const auto& each : cases) {
    // Filled in by split_proxy_list when it fails. Its kind must equal the kind the command-line
    // check reports for the same text.
    ProxyListFault fault;
    EXPECT_FALSE(split_proxy_list(each.box, fault)) << each.box;
    EXPECT_EQ(ui::proxy_reason(fault), each.reason) << each.box;
    // lexomir-cli still says it in its own words.
    EXPECT_EQ(fault.fault, *proxy_fault(each.box)) << each.box;
  }
}

// EXPECT rather than ASSERT is used throughout, so the test always reaches the final chmod to
// 0700, which gives back write permission so the folder's contents can be removed.
TEST_F(BatchReasons, AFolderTheUserMayNotWriteIsSaidSo) {
  // The superuser ignores permission bits, so neither refusal could happen.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write anywhere";
  std::filesystem::create_directory(folder_.file("locked"));
  ::chmod(folder_.file("locked").c_str(), 0500);
  std::string error;
  // With mode 0500 the folder can be read and entered but not written to.
  EXPECT_FALSE(ui::export_csv(folder_.file("locked/分词结果.csv"), one_row(), error));
  EXPECT_EQ(error, "没有在这里写文件的权限，请换一个文件夹（例如“文档”）");
  write(folder_.file("secret.txt"), "北京大学\n");
  ::chmod(folder_.file("secret.txt").c_str(), 0);
  // With mode 0 on the file, opening it for reading is refused.
  EXPECT_EQ(ui::read_titles_file(folder_.file("secret.txt")).error, "没有读取这个文件的权限");
  ::chmod(folder_.file("locked").c_str(), 0700);
}

}  // namespace
}  // namespace lexomir::testing
