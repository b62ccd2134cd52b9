// The cookie store's limits and the file that keeps its persistent cookies between runs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/inet/cookie_file.h"
#include "platform/inet/cookie_store.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace lexomir::platform {
namespace {

using testing::content_of;

using testing::TempDir;

std::string line(const std::string& domain, const std::string& name, long long expires,
                 const std::string& value = "v") {
  return domain + "\tFALSE\t/\tFALSE\t" + std::to_string(expires) + "\t" + name + "\t" + value;
}

long long in_an_hour() { return static_cast<long long>(std::time(nullptr)) + 3600; }

class CookieStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_cookies(); }
  void TearDown() override { clear_cookies(); }
};

TEST_F(CookieStoreTest, OneDomainKeepsItsNewestFifty) {
  for (int i = 0; i < 60; ++i)
    ASSERT_TRUE(add_cookie_line(line("a.test", "c" + std::to_string(i), in_an_hour())));
  // Set again: it keeps its first time, so it is among the oldest still.
  ASSERT_TRUE(add_cookie_line(line("a.test", "c0", in_an_hour(), "again")));
  ASSERT_TRUE(add_cookie_line(line("b.test", "other", 0)));
  keep_cookie_limits();
  const std::vector<StoredCookie> kept = stored_cookies();
  ASSERT_EQ(kept.size(), kCookiesPerDomain + 1);
  for (int i = 0; i < 10; ++i) {
    for (const StoredCookie& cookie : kept)
      EXPECT_EQ(cookie.line.find("\tc" + std::to_string(i) + "\t"), std::string::npos);
  }
  EXPECT_NE(kept.front().line.find("\tc10\t"), std::string::npos);
  EXPECT_NE(kept.back().line.find("\tother\t"), std::string::npos);
}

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
  for (const StoredCookie& cookie : kept) EXPECT_NE(cookie.line.rfind("d0.test\t", 0), 0u) << cookie.line;
}

TEST_F(CookieStoreTest, FileKeepsPersistentCookiesOnlyPrivately) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("data/Lexomir/cookies.txt");  // folders made as needed
  ASSERT_TRUE(add_cookie_line(line("a.test", "lasting", in_an_hour())));
  ASSERT_TRUE(add_cookie_line("#HttpOnly_" + line("a.test", "private", in_an_hour())));
  ASSERT_TRUE(add_cookie_line(line("a.test", "session", 0)));
  ASSERT_TRUE(add_cookie_line(line("a.test", "gone", 1000)));
  ASSERT_TRUE(save_cookie_file(path).done());

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(dir.file("data/Lexomir").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::string text = content_of(path);
  EXPECT_NE(text.find("\tlasting\t"), std::string::npos);
  EXPECT_NE(text.find("#HttpOnly_a.test\t"), std::string::npos);
  EXPECT_EQ(text.find("session"), std::string::npos);
  EXPECT_EQ(text.find("gone"), std::string::npos);

  clear_cookies();
  EXPECT_TRUE(load_cookie_file(path).done());
  const std::vector<StoredCookie> loaded = stored_cookies();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_NE(loaded[0].line.find("\tlasting\t"), std::string::npos);
  EXPECT_NE(loaded[1].line.find("\tprivate\t"), std::string::npos);
}

// A save replaces the file by a new one (a new inode); a save that would write the same bytes leaves it be,
// unless others may read it.
TEST_F(CookieStoreTest, SavingUnchangedCookiesLeavesThePrivateFileAlone) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("cookies.txt");
  const auto inode = [&] {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  ASSERT_TRUE(add_cookie_line(line("a.test", "lasting", in_an_hour())));
  ASSERT_TRUE(save_cookie_file(path).done());
  const ino_t first = inode();
  ASSERT_NE(first, ino_t{0});

  ASSERT_TRUE(save_cookie_file(path).done());
  EXPECT_EQ(inode(), first) << "same cookies, same file";

  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(save_cookie_file(path).done());
  const ino_t made_private = inode();
  EXPECT_NE(made_private, first) << "a readable file is written anew";
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_TRUE(add_cookie_line(line("a.test", "another", in_an_hour())));
  ASSERT_TRUE(save_cookie_file(path).done());
  EXPECT_NE(inode(), made_private) << "a new cookie is written";
  EXPECT_NE(content_of(path).find("\tanother\t"), std::string::npos);
}

TEST_F(CookieStoreTest, DamagedFileIsSetAsideOnceAndTheStoreStartsEmpty) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("cookies.txt");
  const std::string good = line("a.test", "x", in_an_hour()) + "\n";
  const std::pair<const char*, std::string> cases[] = {
      {"six fields", good + "a.test\tFALSE\t/\tFALSE\t99999999999\tname\n"},
      {"expiry not a number", good + "a.test\tFALSE\t/\tFALSE\tsoon\tn\tv\n"},
      {"flag not a flag", good + "a.test\tYES\t/\tFALSE\t99999999999\tn\tv\n"},
      {"binary", std::string("\x00\xff\x13garbage", 10)},
  };
  int number = 1;
  for (const auto& [name, text] : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    const std::string aside = path + ".damaged" + (number == 1 ? "" : "-" + std::to_string(number));
    ++number;
    const CookieFileStatus status = load_cookie_file(path);
    EXPECT_EQ(status.outcome, CookieFileStatus::Outcome::kSetAside) << name;
    EXPECT_EQ(status.message, "the cookie file '" + path + "' was damaged and set aside as '" + aside + "'")
        << name;
    EXPECT_EQ(content_of(aside), text) << name << ": kept byte for byte under the new name";
    EXPECT_FALSE(path_exists(path)) << name;
    EXPECT_TRUE(stored_cookies().empty()) << name;
    const CookieFileStatus again = load_cookie_file(path);
    EXPECT_TRUE(again.done() && again.message.empty()) << name << ": said once";
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "# Netscape HTTP Cookie File\n\n" << good;
  EXPECT_TRUE(load_cookie_file(path).done());
  EXPECT_EQ(stored_cookies().size(), 1u);
}

// Another process's save, as it leaves the file: these lines under the header.
void write_as_another_process(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "# Netscape HTTP Cookie File\n";
  for (const std::string& text : lines) out << text << "\n";
}

std::map<std::string, std::string> values_in(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);) {
    if (row.empty() || row.front() == '#') continue;
    const std::size_t value = row.rfind('\t');
    const std::size_t name = row.rfind('\t', value - 1);
    out[row.substr(name + 1, value - name - 1)] = row.substr(value + 1);
  }
  return out;
}

// Each case is one cookie as this process found it in the file, as it holds it at the save, and as another
// process left the file meanwhile; nullopt for none.
TEST_F(CookieStoreTest, SaveMergesWhatAnotherProcessWroteSince) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("cookies.txt");
  const long long soon = in_an_hour();
  const long long later = soon + 3600;
  struct Case {
    const char* name;
    std::optional<long long> found, ours, theirs;  // the expiry of each side's cookie, or none
    std::optional<std::string> kept;               // whose cookie the file holds after the save
  };
  const Case cases[] = {
      {"new here", std::nullopt, soon, std::nullopt, "ours"},
      {"new there", std::nullopt, std::nullopt, soon, "theirs"},
      {"new on both sides, theirs lasts longer", std::nullopt, soon, later, "theirs"},
      {"new on both sides, ours lasts longer", std::nullopt, later, soon, "ours"},
      {"changed here", soon, later, soon, "ours"},
      {"changed there", soon, soon, later, "theirs"},
      {"changed on both sides, theirs lasts longer", soon, soon + 60, later, "theirs"},
      {"deleted here", soon, std::nullopt, soon, std::nullopt},
      {"deleted here, changed there", soon, std::nullopt, later, std::nullopt},
      {"deleted there", soon, soon, std::nullopt, std::nullopt},
      {"deleted there, changed here", soon, later, std::nullopt, "ours"},
      {"untouched", soon, soon, soon, "found"},
  };
  const auto cookie = [](const Case& c, const char* side, long long expires) {
    return line("a.test", c.name, expires, side);
  };
  std::vector<std::string> found, theirs;
  for (const Case& c : cases) {
    if (c.found) found.push_back(cookie(c, "found", *c.found));
    if (c.theirs) theirs.push_back(cookie(c, *c.theirs == c.found ? "found" : "theirs", *c.theirs));
  }
  write_as_another_process(path, found);
  ASSERT_TRUE(load_cookie_file(path).done());
  for (const Case& c : cases) {
    if (c.ours && c.ours != c.found) {
      ASSERT_TRUE(add_cookie_line(cookie(c, "ours", *c.ours)));
    } else if (!c.ours && c.found) {
      ASSERT_TRUE(add_cookie_line(cookie(c, "gone", 1000)));  // the server's deletion
    }
  }
  write_as_another_process(path, theirs);
  ASSERT_TRUE(save_cookie_file(path).done());

  const std::map<std::string, std::string> file = values_in(content_of(path));
  std::map<std::string, std::string> store;
  for (const StoredCookie& held : stored_cookies()) store.merge(values_in(held.line));
  for (const Case& c : cases) {
    const auto in_file = file.find(c.name);
    EXPECT_EQ(in_file == file.end() ? std::nullopt : std::optional<std::string>(in_file->second), c.kept)
        << c.name;
    EXPECT_EQ(store.count(c.name) == 1, c.kept.has_value()) << c.name << ": the store holds the merge";
  }
}

TEST_F(CookieStoreTest, SaveKeepsTheLimitsOverTheMerge) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("cookies.txt");
  std::vector<std::string> theirs;
  for (int i = 0; i < 40; ++i) theirs.push_back(line("a.test", "theirs" + std::to_string(i), in_an_hour()));
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(add_cookie_line(line("a.test", "ours" + std::to_string(i), in_an_hour())));
  write_as_another_process(path, theirs);
  ASSERT_TRUE(save_cookie_file(path).done());
  EXPECT_EQ(values_in(content_of(path)).size(), kCookiesPerDomain);
}

// A file far beyond the limits (written by hand, or by another program) loads as the store would keep it had
// it taken the cookies one by one: the newest fifty of each domain, the newest three thousand in all.
TEST_F(CookieStoreTest, LoadingAFileBeyondTheLimitsKeepsItsNewest) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("cookies.txt");
  std::vector<std::string> lines;
  for (int d = 0; d < 61; ++d) {
    for (int i = 0; i < 60; ++i)
      lines.push_back(line("d" + std::to_string(d) + ".test", "c" + std::to_string(i), in_an_hour()));
  }
  write_as_another_process(path, lines);
  ASSERT_TRUE(load_cookie_file(path).done());
  const std::vector<StoredCookie> kept = stored_cookies();
  ASSERT_EQ(kept.size(), kCookiesInAll);
  std::map<std::string, int> per_domain;
  for (const StoredCookie& cookie : kept) {
    ++per_domain[cookie.line.substr(0, cookie.line.find('\t'))];
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(cookie.line.find("\tc" + std::to_string(i) + "\t"), std::string::npos);
  }
  EXPECT_EQ(per_domain.count("d0.test"), 0u);
  EXPECT_EQ(per_domain.size(), 60u);
  for (const auto& [domain, count] : per_domain) EXPECT_EQ(count, 50) << domain;
  EXPECT_NE(kept.front().line.find("d1.test\tFALSE\t/\tFALSE"), std::string::npos);
  EXPECT_NE(kept.front().line.find("\tc10\t"), std::string::npos);
}

// Whatever is at the path, the file is read only when it is the user's alone; else it is said, and the file
// is neither read nor written. Decided from owners and modes: the tests may run as root, who can open all.
TEST_F(CookieStoreTest, FileNotTheUsersAloneIsNeitherReadNorWritten) {
  const std::string good = "# Netscape HTTP Cookie File\n" + line("a.test", "planted", in_an_hour()) + "\n";
  struct Case {
    const char* name;
    std::function<bool(const std::string& folder, const std::string& path)> make;
    const char* said;
  };
  const auto write = [&](const std::string& path) {
    std::ofstream(path, std::ios::binary) << good;
    return true;
  };
  const Case cases[] = {
      {"writable by others",
       [&](const std::string&, const std::string& path) {
         return write(path) && chmod(path.c_str(), 0666) == 0;
       },
       "is writable by others"},
      {"writable by another group",
       [&](const std::string&, const std::string& path) {
         return write(path) && chown(path.c_str(), geteuid(), getegid() + 1) == 0 &&
                chmod(path.c_str(), 0620) == 0;
       },
       "is writable by others"},
      {"in a folder others can write",
       [&](const std::string& folder, const std::string& path) {
         return write(path) && chmod(folder.c_str(), 0777) == 0;
       },
       "is in a folder that others can write"},
      {"of another user",
       [&](const std::string&, const std::string& path) {
         return write(path) && chown(path.c_str(), geteuid() + 1, getegid()) == 0;
       },
       "belongs to another user"},
      {"a link",
       [&](const std::string& folder, const std::string& path) {
         return write(folder + "/target") && symlink("target", path.c_str()) == 0;
       },
       "is a symbolic link"},
      {"a FIFO", [](const std::string&, const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "is not a regular file"},
  };
  for (const Case& c : cases) {
    clear_cookies();
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string folder = dir.file("Lexomir");
    const std::string path = folder + "/cookies.txt";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    if (!c.make(folder, path)) {
      // chown to another owner needs the administrator.
      if (geteuid() != 0 && errno == EPERM) continue;
      FAIL() << c.name << ": " << std::strerror(errno);
    }
    const std::string said = "the cookie file '" + path + "' " + c.said + "; not used";
    const CookieFileStatus loaded = load_cookie_file(path);
    EXPECT_EQ(loaded.outcome, CookieFileStatus::Outcome::kNotUsed) << c.name;
    EXPECT_EQ(loaded.message, said) << c.name;
    EXPECT_TRUE(stored_cookies().empty()) << c.name;

    ASSERT_TRUE(add_cookie_line(line("a.test", "ours", in_an_hour())));
    const CookieFileStatus saved = save_cookie_file(path);
    EXPECT_EQ(saved.outcome, CookieFileStatus::Outcome::kNotUsed) << c.name;
    EXPECT_EQ(saved.message, said) << c.name;
    std::string error;
    const std::optional<std::string> after = read_regular_file(path, 1 << 20, true, error);
    if (after) {
      EXPECT_EQ(*after, good) << c.name << ": left as it was";
    }
    EXPECT_FALSE(path_exists(path + ".lock")) << c.name << ": nothing made beside it";
    chmod(folder.c_str(), 0700);
  }
}

TEST(CookieFile, DataFolderFollowsXdgDataHomeElseHome) {
  const char* saved_data = std::getenv("XDG_DATA_HOME");
  const std::string kept_data = saved_data ? saved_data : "";
  const char* saved_home = std::getenv("HOME");
  const std::string kept_home = saved_home ? saved_home : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(default_cookie_file(), "/x/data/Lexomir/cookies.txt");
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
