// Where the window's file dialogs start: the documents folder, then wherever the user last went, across runs.
#include "window/dialog_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "platform/folders/folders.h"
#include "tests/support/temp_folder.h"

namespace lexomir::ui {
namespace {

using testing::TempDir;

// The fixture creates the documents folder and a nested second folder under a temporary root.
class DialogFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.ok());
    std::filesystem::create_directories(platform::system_path(documents_));
    std::filesystem::create_directories(platform::system_path(elsewhere_));
  }
  TempDir root_;
  const std::string data_ = root_.file("data/Lexomir");  // not made yet: the first remembering makes it
  const std::string documents_ = root_.file("文档");
  const std::string elsewhere_ = root_.file("客户/报表");
};

// went_to takes a file's path and remembers its folder, and start and suggested then use that
// folder. A new DialogFolder on the same data folder reads the same folder back, so the choice
// lasts across runs.
TEST_F(DialogFolderTest, StartsInDocumentsThenWhereTheUserLastWentEvenInTheNextRun) {
  DialogFolder folder(data_, documents_);
  EXPECT_EQ(folder.start(), documents_);
  EXPECT_EQ(folder.suggested("分词结果.xlsx"), platform::path_in(documents_, "分词结果.xlsx"));
  folder.went_to(elsewhere_ + "/标题.xlsx");
  EXPECT_EQ(folder.start(), elsewhere_);
  EXPECT_EQ(folder.suggested("分词结果.csv"), platform::path_in(elsewhere_, "分词结果.csv"));
  EXPECT_EQ(DialogFolder(data_, documents_).start(), elsewhere_);
}

// Once the remembered folder has been removed, start falls back to documents.
TEST_F(DialogFolderTest, AFolderThatIsGoneOrAFileThatIsNoneOfOursStartsInDocuments) {
  DialogFolder folder(data_, documents_);
  folder.went_to(elsewhere_ + "/标题.xlsx");
  std::filesystem::remove_all(platform::system_path(elsewhere_));  // a USB stick unplugged
  EXPECT_EQ(folder.start(), documents_);
  // Each value written straight into the memory file must also send start back to documents. The
  // values are an empty string, a relative path, a string with a NUL byte, 100000 characters, and
  // a path inside the data folder. Only the size is printed, since some of these do not print
  // well.
  for (const std::string& held : {std::string(), std::string("not/a/folder"), std::string("a\0b", 3),
                                  std::string(100000, 'x'), root_.file("data/Lexomir/dialog-folder")}) {
    std::ofstream(platform::system_path(folder.memory_file()), std::ios::binary | std::ios::trunc) << held;
    EXPECT_EQ(folder.start(), documents_) << held.size();
  }
}

// With an empty data folder nothing is remembered, so start stays at documents even after went_to.
TEST_F(DialogFolderTest, WithoutADataFolderOnlyDocuments) {
  DialogFolder folder("", documents_);
  folder.went_to(elsewhere_ + "/标题.xlsx");
  EXPECT_EQ(folder.start(), documents_);
}

// folder_of_file cuts at the last / or \. A separator right after the root is kept, so "/a.xlsx"
// gives "/" and "C:\a.xlsx" gives "C:\". A bare file name gives an empty string.
TEST(FolderOfFile, TakesTheFolderPartOfEitherSeparator) {
  EXPECT_EQ(folder_of_file("/home/u/a.xlsx"), "/home/u");
  EXPECT_EQ(folder_of_file("/a.xlsx"), "/");
  EXPECT_EQ(folder_of_file("C:\\Users\\u\\a.xlsx"), "C:\\Users\\u");
  EXPECT_EQ(folder_of_file("C:\\a.xlsx"), "C:\\");
  EXPECT_EQ(folder_of_file("a.xlsx"), "");
}

}  // namespace
}  // namespace lexomir::ui
