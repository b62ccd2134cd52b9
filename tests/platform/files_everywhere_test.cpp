// The files service on every platform: what a caller sees without asking the system itself. The POSIX
// details (modes, owners, links, FIFOs) are in files_posix_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/files.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace lexomir::testing {
namespace {

using platform::FileLock;
using platform::LinkHandling;
using platform::ReplaceOptions;

TEST(ReplaceContent, WritesTheWholeContentAndLeavesNothingBeside) {
  TempDir folder;
  ASSERT_TRUE(folder.ok());
  EXPECT_TRUE(replace(folder.file("out"), std::string("new\0\r\n", 6), LinkHandling::kReplaceLink));
  EXPECT_EQ(content_of(folder.file("out")), std::string("new\0\r\n", 6));
  write(folder.file("out"), "old content, longer than the new");
  EXPECT_TRUE(replace(folder.file("out"), "2", LinkHandling::kReplaceTarget));
  EXPECT_EQ(content_of(folder.file("out")), "2");
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(ReplaceContent, AFileWithOtherHardLinksStaysOneFile) {
  TempDir folder;
  write(folder.file("out"), "old content, longer than the new");
  std::filesystem::create_hard_link(folder.file("out"), folder.file("other name"));
  EXPECT_TRUE(replace(folder.file("out"), "new", LinkHandling::kReplaceTarget));
  EXPECT_EQ(content_of(folder.file("out")), "new");
  EXPECT_EQ(content_of(folder.file("other name")), "new");
}

TEST(ReplaceContent, FailureSaysWhyAndLeavesNoTrace) {
  TempDir folder;
  std::string error;
  EXPECT_FALSE(platform::replace_content(folder.file("missing/out"), "x", {}, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  std::filesystem::create_directory(folder.file("a folder"));
  EXPECT_FALSE(platform::replace_content(folder.file("a folder"), "x", {}, error));
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(ReadRegularFile, ReadsWholeFilesWithinTheLimit) {
  TempDir folder;
  write(folder.file("small"), std::string("a\r\n\x1A"
                                          "b",
                                          5));
  std::string error;
  EXPECT_EQ(platform::read_regular_file(folder.file("small"), 5, false, error), std::string("a\r\n\x1A"
                                                                                            "b",
                                                                                            5));
  EXPECT_FALSE(platform::read_regular_file(folder.file("small"), 4, false, error));
  EXPECT_NE(error.find("larger"), std::string::npos) << error;
  EXPECT_FALSE(platform::read_regular_file(folder.file("none"), 3, false, error));
  EXPECT_TRUE(error.empty());
  std::filesystem::create_directory(folder.file("a folder"));
  EXPECT_FALSE(platform::read_regular_file(folder.file("a folder"), 3, false, error));
  EXPECT_FALSE(error.empty());
}

TEST(FileLock, OneHolderAtATime) {
  TempDir folder;
  const std::string path = folder.file("answers.csv");
  {
    FileLock first(path, std::chrono::milliseconds(0), true);
    ASSERT_TRUE(first.locked()) << first.error();
    // A second open file of the same process competes as another process would.
    FileLock second(path, std::chrono::milliseconds(50), true);
    EXPECT_EQ(second.state(), FileLock::State::kBusy);
    EXPECT_TRUE(second.error().empty());
  }
  FileLock after(path, std::chrono::milliseconds(0), true);
  EXPECT_TRUE(after.locked());
}

}  // namespace
}  // namespace lexomir::testing
