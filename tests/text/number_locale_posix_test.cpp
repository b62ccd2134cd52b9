// Reading numbers under a user locale whose decimal separator is a comma: built with glibc's localedef, so
// this test runs on Linux only.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/spawn.h"
#include "text/primitives.h"

namespace lexomir {
namespace {

// Switches LC_NUMERIC to a locale whose decimal separator is a comma for the life of the object. Such a
// locale is rarely installed on a build machine, so one is compiled from the system's locale sources into
// a private folder when needed.
class CommaLocale {
 public:
  CommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
    if (const char* path = std::getenv("LOCPATH")) saved_locpath_ = path;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name)) {
        active_ = true;
        return;
      }
    }
    const std::string folder = ::testing::TempDir() + "lexomir-locale";
    setenv("LOCPATH", folder.c_str(), 1);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
      active_ = true;
      return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // localedef warns of its source's quirks in its exit status and builds the locale all the same.
    testing::ProgramRun localedef;
    localedef.args = {"localedef", "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"};
    testing::run_to_end(localedef, std::chrono::seconds(120));
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    if (saved_locpath_) {
      setenv("LOCPATH", saved_locpath_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string saved_;
  std::optional<std::string> saved_locpath_;
  bool active_ = false;
};

TEST(TextToNumber, IgnoresUserLocaleDecimalSeparator) {
  const CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be set";
  ASSERT_DOUBLE_EQ(std::strtod("1,5", nullptr), 1.5) << "the locale did not take effect";
  EXPECT_DOUBLE_EQ(text_to_number("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(text_to_number("1,5"), 1.0);
}

}  // namespace
}  // namespace lexomir
