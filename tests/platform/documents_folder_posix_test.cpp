// The documents folder as the Linux desktop names it: xdg-user-dirs' file, else ~/Documents, else home.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/folders/folders.h"
#include "tests/support/temp_folder.h"

namespace lexomir::platform {
namespace {

// Points HOME and XDG_CONFIG_HOME at a temporary folder, so documents_folder() sees only what each
// test writes there. TearDown puts back each variable that keep changed.
class DocumentsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.ok());
    keep("HOME", home_.path());
    keep("XDG_CONFIG_HOME", home_.file(".config"));
    // user_dirs writes into .config, so that folder must exist first; otherwise the stream opens
    // nothing and the file is never written.
    std::filesystem::create_directories(home_.file(".config"));
  }
  void TearDown() override {
    for (const auto& [name, value] : kept_) {
      // A variable that was absent before the test is unset again rather than left set to an empty
      // value.
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  void keep(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // nullopt records that the variable was absent, which is distinct from a variable set to an
    // empty string.
    kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  // Each call truncates and rewrites the whole file, so a test can try one line after another.
  void user_dirs(const std::string& text) { std::ofstream(home_.file(".config/user-dirs.dirs")) << text; }

  testing::TempDir home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST_F(DocumentsFolderTest, TheFolderTheDesktopNames) {
  // Both folders exist, so the result shows that the named folder wins over ~/Documents.
  std::filesystem::create_directories(home_.file("文档"));
  std::filesystem::create_directories(home_.file("Documents"));
  user_dirs(
      "# written by "
      "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
  EXPECT_EQ(documents_folder(), home_.file("文档"));
  std::filesystem::create_directories(home_.file("my \"docs\""));
  // Uses the absolute form, with backslash-escaped quotes and a trailing slash. The expected path
  // has its quotes unescaped and no trailing slash.
  user_dirs("XDG_DOCUMENTS_DIR=\"" + home_.file("my \\\"docs\\\"") + "/\"\n");
  EXPECT_EQ(documents_folder(), home_.file("my \"docs\""));
}

TEST_F(DocumentsFolderTest, ElseDocumentsInHomeElseHome) {
  // Named but missing, turned off (the home folder itself), or not written in either of the two forms.
  for (const char* line : {"XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n",
                           "XDG_DOCUMENTS_DIR=\"relative\"\n", "XDG_DOCUMENTS_DIR=\n"}) {
    user_dirs(line);
    // With no ~/Documents the result falls back to home. Once the folder is made it is chosen, and
    // it is removed again so the next line starts from home.
    EXPECT_EQ(documents_folder(), home_.path()) << line;
    std::filesystem::create_directories(home_.file("Documents"));
    EXPECT_EQ(documents_folder(), home_.file("Documents")) << line;
    std::filesystem::remove(home_.file("Documents"));
  }
}

}  // namespace
}  // namespace lexomir::platform
