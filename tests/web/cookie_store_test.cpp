// The cookie store's limits and the file that keeps its persistent cookies between runs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/files.h"
#include "platform/inet/cookie_file.h"
#include "platform/inet/cookie_store.h"
#include "tests/support/temp_folder.h"

namespace lexomir::platform {
namespace {

using testing::TempDir;

std::string line(const std::string& domain, const std::string& name, long long expires,
                 const std::string& value = "v") {
  return domain + "\tFALSE\t/\tFALSE\t" + std::to_string(expires) + "\t" + name + "\t" + value;
}

long long in_an_hour() { return static_cast<long long>(std::time(nullptr)) + 3600; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class CookieStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_cookies(); }
  void TearDown() override { clear_cookies(); }
};

// Sixty cookies go to a.test, ten more than the sixty-minus-ten kept, so the per-domain pass must
// drop exactly c0 through c9 as the oldest. Setting c0 again afterwards does not save it, because
// a cookie keeps the time it was first set.
TEST_F(CookieStoreTest, OneDomainKeepsItsNewestFifty) {
  for (int i = 0; i < 60; ++i)
    ASSERT_TRUE(add_cookie_line(line("a.test", "c" + std::to_string(i), in_an_hour())));
  // Set again: it keeps its first time, so it is among the oldest still.
  ASSERT_TRUE(add_cookie_line(line("a.test", "c0", in_an_hour(), "again")));
  // An expiry of 0 makes a session cookie on a second domain. It only counts against b.test, so it
  // survives and shows that the a.test cap leaves other domains alone.
  ASSERT_TRUE(add_cookie_line(line("b.test", "other", 0)));
  keep_cookie_limits();
  const std::vector<StoredCookie> kept = stored_cookies();
  // Fifty newest of a.test plus the single b.test cookie.
  ASSERT_EQ(kept.size(), kCookiesPerDomain + 1);
  for (int i = 0; i < 10; ++i) {
    for (const StoredCookie& cookie : kept)
      EXPECT_EQ(cookie.line.find("\tc" + std::to_string(i) + "\t"), std::string::npos);
  }
  // stored_cookies lists what is kept oldest first: c10 is the oldest survivor and the b.test
  // cookie, set last, closes the list.
  EXPECT_NE(kept.front().line.find("\tc10\t"), std::string::npos);
  EXPECT_NE(kept.back().line.find("\tother\t"), std::string::npos);
}

// Each domain stays at the per-domain limit, so the per-domain pass drops nothing. The 3050
// cookies then exceed kCookiesInAll by exactly the fifty set first.
TEST_F(CookieStoreTest, TheWholeStoreKeepsItsNewestThreeThousand) {
  // 61 domains of 50: the first domain, set longest ago, goes whole.
  for (int d = 0; d < 61; ++d) {
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(
          add_cookie_line(line("d" + std::to_string(d) + ".test", "c" + std::to_string(i), in_an_hour())));
    }
  }
  keep_cookie_limits();
  const std::vector<StoredCookie> kept = stored_cookies();
  ASSERT_EQ(kept.size(), kCookiesInAll);
  // rfind with position 0 only tests whether the line begins with the d0.test domain field.
  for (const StoredCookie& cookie : kept) EXPECT_NE(cookie.line.rfind("d0.test\t", 0), 0u) << cookie.line;
}

// Four cookies are saved: a live one, an #HttpOnly_-prefixed live one, a session one (expiry 0)
// and one that expired long ago (expiry 1000). Only the first two may reach the file.
TEST_F(CookieStoreTest, FileKeepsPersistentCookiesOnlyPrivately) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("data/Lexomir/cookies.txt");  // folders made as needed
  ASSERT_TRUE(add_cookie_line(line("a.test", "lasting", in_an_hour())));
  ASSERT_TRUE(add_cookie_line("#HttpOnly_" + line("a.test", "private", in_an_hour())));
  ASSERT_TRUE(add_cookie_line(line("a.test", "session", 0)));
  ASSERT_TRUE(add_cookie_line(line("a.test", "gone", 1000)));
  ASSERT_TRUE(save_cookie_file(path));

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Masking with 0777 drops the file-type bits, leaving only the permission bits. The file must be
  // owner read/write only, and the folder the save created must be owner-only too.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(dir.file("data/Lexomir").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::string text = read_file(path);
  EXPECT_NE(text.find("\tlasting\t"), std::string::npos);
  EXPECT_NE(text.find("#HttpOnly_a.test\t"), std::string::npos);
  // The whole word is searched rather than a tab-delimited name, so neither cookie may appear
  // anywhere in the text.
  EXPECT_EQ(text.find("session"), std::string::npos);
  EXPECT_EQ(text.find("gone"), std::string::npos);

  clear_cookies();
  // Clearing first means the two cookies found after the load came only from the file, and they
  // come back in the order they were saved.
  EXPECT_TRUE(load_cookie_file(path));
  const std::vector<StoredCookie> loaded = stored_cookies();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_NE(loaded[0].line.find("\tlasting\t"), std::string::npos);
  EXPECT_NE(loaded[1].line.find("\tprivate\t"), std::string::npos);
}

// A save replaces the file by a new one (a new inode); a save that would write the same bytes leaves it be,
// unless others may read it.
TEST_F(CookieStoreTest, SavingUnchangedCookiesLeavesThePrivateFileAlone) {
  // Each case writes one well-formed line followed by one bad line (or raw bytes). A load must
  // then fail as a whole and leave the store empty, rather than keep the good line.
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("cookies.txt");
  const auto inode = [&] {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  ASSERT_TRUE(add_cookie_line(line("a.test", "lasting", in_an_hour())));
  ASSERT_TRUE(save_cookie_file(path));
  const ino_t first = inode();
  ASSERT_NE(first, ino_t{0});

  ASSERT_TRUE(save_cookie_file(path));
  EXPECT_EQ(inode(), first) << "same cookies, same file";

  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(save_cookie_file(path));
  const ino_t made_private = inode();
  EXPECT_NE(made_private, first) << "a readable file is written anew";
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_TRUE(add_cookie_line(line("a.test", "another", in_an_hour())));
  ASSERT_TRUE(save_cookie_file(path));
  EXPECT_NE(inode(), made_private) << "a new cookie is written";
  EXPECT_NE(read_file(path).find("\tanother\t"), std::string::npos);
}

TEST_F(CookieStoreTest, DamagedOrMissingFileStartsAnEmptyStore) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string good = line("a.test", "x", in_an_hour()) + "\n";
  const std::pair<const char*, std::string> cases[] = {
      {"six fields", good + "a.test\tFALSE\t/\tFALSE\t99999999999\tname\n"},
      {"expiry not a number", good + "a.test\tFALSE\t/\tFALSE\tsoon\tn\tv\n"},
      {"flag not a flag", good + "a.test\tYES\t/\tFALSE\t99999999999\tn\tv\n"},
      {"binary", std::string("\x00\xff\x13garbage", 10)},
  };
  for (const auto& [name, text] : cases) {
    std::ofstream(dir.file("cookies.txt"), std::ios::binary | std::ios::trunc) << text;
    EXPECT_FALSE(load_cookie_file(dir.file("cookies.txt"))) << name;
    EXPECT_TRUE(stored_cookies().empty()) << name;
  }
  // A missing file also fails to load. After that, a comment header and a blank line before a good
  // line still load, giving one cookie.
  EXPECT_FALSE(load_cookie_file(dir.file("missing.txt")));
  std::ofstream(dir.file("cookies.txt"), std::ios::binary | std::ios::trunc)
      << "# Netscape HTTP Cookie File\n\n"
      << good;
  EXPECT_TRUE(load_cookie_file(dir.file("cookies.txt")));
  EXPECT_EQ(stored_cookies().size(), 1u);
}

// Both variables are saved first and restored at the end, because setenv changes them for the
// whole process and later tests would see the changed values.
TEST(CookieFile, DataFolderFollowsXdgDataHomeElseHome) {
  const char* saved_data = std::getenv("XDG_DATA_HOME");
  const std::string kept_data = saved_data ? saved_data : "";
  const char* saved_home = std::getenv("HOME");
  const std::string kept_home = saved_home ? saved_home : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(default_cookie_file(), "/x/data/Lexomir/cookies.txt");
  // With XDG_DATA_HOME unset, the data folder falls back to .local/share under HOME.
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(program_data_folder(), "/home/someone/.local/share/Lexomir");
  if (saved_data) setenv("XDG_DATA_HOME", kept_data.c_str(), 1);
  if (saved_home)
    setenv("HOME", kept_home.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
}  // namespace lexomir::platform
