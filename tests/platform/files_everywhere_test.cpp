// The files service on every platform: what a caller sees without asking the system itself. The POSIX
// details (modes, owners, links, FIFOs) are in files_posix_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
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

// What a crash leaves at each moment of a replacement, and what the next holder of the file makes of it:
// the old content or the new, never a mixture, and nothing of ours left beside it.
struct LeftRow {
  const char* name;
  std::string file;                      // the file as the crash left it
  std::optional<std::string> copy;       // the copy kept for a rewrite in place
  std::optional<std::string> temporary;  // a temporary file of ours
  std::string after;
};

class LeftByACrashTest : public ::testing::TestWithParam<LeftRow> {};

TEST_P(LeftByACrashTest, OldContentOrNew) {
  const LeftRow& row = GetParam();
  TempDir folder;
  write(folder.file("out"), row.file);
  if (row.copy) write(folder.file(".out.rewrite"), *row.copy);
  if (row.temporary) write(folder.file(".out.0123456789abcdef"), *row.temporary);
  // Not ours, by their names: left alone.
  write(folder.file(".out.0123456789abcdeg"), "mine");
  write(folder.file(".out.lock"), "");
  write(folder.file(".other.0123456789abcdef"), "another file's");
  std::string error;
  EXPECT_TRUE(platform::finish_interrupted_replacement(folder.file("out"), error)) << error;
  EXPECT_EQ(content_of(folder.file("out")), row.after);
  EXPECT_FALSE(platform::path_exists(folder.file(".out.rewrite")));
  EXPECT_FALSE(platform::path_exists(folder.file(".out.0123456789abcdef")));
  EXPECT_EQ(entries(folder.path()), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LeftByACrashTest,
    ::testing::Values(
        LeftRow{"NothingLeft", "old", std::nullopt, std::nullopt, "old"},
        LeftRow{"NewFileNotYetRenamed", "old", std::nullopt, "new, half writ", "old"},
        LeftRow{"CopyNotYetWhole", "old", std::nullopt, "new con", "old"},
        LeftRow{"RewriteTorn", "new contentnt, longer", "new content", std::nullopt, "new content"},
        LeftRow{"RewriteTruncatedToNothing", "", "new content", std::nullopt, "new content"},
        LeftRow{"RewriteDoneCopyLeft", "new content", "new content", std::nullopt, "new content"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceContent, AHardLinkedRewriteLeavesNoCopy) {
  TempDir folder;
  write(folder.file("out"), "old");
  std::filesystem::create_hard_link(folder.file("out"), folder.file("other name"));
  EXPECT_TRUE(replace(folder.file("out"), "new", LinkHandling::kReplaceTarget));
  EXPECT_EQ(entries(folder.path()), 2u);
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

// A marker lock keeps out a second marker, but not the writes of the file's owner through another handle.
TEST(FileLock, MarkerLeavesTheContentFree) {
  TempDir folder;
  const std::string path = folder.file("answers.csv");
  write(path, "before\n");
  FileLock marker(path, std::chrono::milliseconds(0), false, platform::LockSpan::kMarker);
  ASSERT_TRUE(marker.locked()) << marker.error();
  FileLock second(path, std::chrono::milliseconds(0), false, platform::LockSpan::kMarker);
  EXPECT_EQ(second.state(), FileLock::State::kBusy);
  std::ofstream(path, std::ios::binary | std::ios::app) << "after\n";
  EXPECT_EQ(content_of(path), "before\nafter\n");
}

// Names a Chinese user gives, and some that no ANSI code page holds: each must reach the system as itself,
// through every way the program names a file (the service's calls, streams, std::filesystem).
TEST(SystemPath, EveryNameReachesItsOwnFile) {
  struct Case {
    const char* label;
    std::u8string name;
  };
  const Case cases[] = {
      {"Chinese", u8"结果.jsonl"},
      {"Chinese with a blank", u8"代理 列表.txt"},
      {"beyond GBK: an emoji", u8"问题😀.txt"},
      {"beyond GBK: Hangul", u8"질문.csv"},
      {"ASCII", u8"plain.txt"},
  };
  TempDir folder;
  ASSERT_TRUE(folder.ok());
  std::size_t made = 0;
  for (const Case& item : cases) {
    SCOPED_TRACE(item.label);
    const std::string name(item.name.begin(), item.name.end());
    const std::string path = folder.file(name);
    EXPECT_TRUE(replace(path, "a", LinkHandling::kReplaceLink));
    std::ofstream(platform::system_path(path), std::ios::binary | std::ios::app) << "b";
    std::ostringstream back;
    back << std::ifstream(platform::system_path(path), std::ios::binary).rdbuf();
    EXPECT_EQ(back.str(), "ab");
    std::string error;
    EXPECT_EQ(platform::read_regular_file(path, 10, false, error), "ab") << error;
    EXPECT_TRUE(platform::path_exists(path));
    EXPECT_EQ(std::filesystem::status(platform::system_path(path)).type(),
              std::filesystem::file_type::regular);
    ++made;
    // The name the system lists is the one given, as a UTF-8 path names it, never its bytes in another
    // code page.
    bool listed = false;
    for (const auto& entry : std::filesystem::directory_iterator(platform::system_path(folder.path()))) {
      listed = listed || entry.path().filename() == std::filesystem::path(item.name);
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(entries(folder.path()), made);
    const std::optional<std::string> aside = platform::set_aside(path, "damaged", error);
    ASSERT_TRUE(aside) << error;
    EXPECT_EQ(*aside, path + ".damaged");
    EXPECT_EQ(platform::read_regular_file(*aside, 10, false, error), "ab") << error;
    EXPECT_FALSE(platform::path_exists(path));
  }
}

}  // namespace
}  // namespace lexomir::testing
