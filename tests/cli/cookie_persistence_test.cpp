// The cookies that last between runs, through the built lexomir-cli: a run keeps what the service set in
// the data folder that XDG_DATA_HOME names, and the next run sends it, whatever other runs did meanwhile.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace lexomir::testing {
namespace {

// A run of the tool with XDG_DATA_HOME pointed at data_home.
ProgramRun cli_with_data_home(const std::string& data_home, const std::vector<std::string>& args) {
  ProgramRun run = cli_run(args);
  run.environment = {"XDG_DATA_HOME=" + data_home};
  return run;
}

class CookiePersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_home.ok());
    ASSERT_TRUE(server.ok());
  }

  std::vector<std::string> highlight_args() const {
    return {"-m", "highlight", "--host", server.host_port(), "--quiet", "x"};
  }

  // One highlight run of the tool against the loopback service; the Cookie header of its request. What it
  // said on standard error is in said.
  std::optional<std::string> run_and_see_cookie() {
    server.clear_requests();
    const ProgramOutcome run = run_to_end(cli_with_data_home(data_home.path(), highlight_args()));
    EXPECT_EQ(run.status, 0);
    said = run.err;
    EXPECT_EQ(server.request_count(), 1u);
    return server.request_count() == 0 ? std::nullopt : server.requests().front().header("Cookie");
  }

  std::string cookie_file() const { return data_home.file("Lexomir/cookies.txt"); }

  TempDir data_home;
  LoopbackServer server;
  std::string said;
};

TEST_F(CookiePersistenceTest, PersistentCookieIsSentByTheNextRunSessionCookieIsNot) {
  ScriptedResponse first = ScriptedResponse::ok("<em>a</em>");
  first.headers = {"Set-Cookie: lasting=1; Max-Age=3600; Path=/", "Set-Cookie: session=1; Path=/"};
  server.enqueue(first);
  server.set_default(ScriptedResponse::ok("<em>a</em>"));

  EXPECT_EQ(run_and_see_cookie(), std::nullopt);
  struct stat info {};
  ASSERT_EQ(stat(cookie_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(run_and_see_cookie(), std::optional<std::string>("lasting=1"));
  EXPECT_EQ(run_and_see_cookie(), std::optional<std::string>("lasting=1"));  // kept on by the run between
}

TEST_F(CookiePersistenceTest, DamagedFileIsSetAsideAndSaidOnce) {
  ScriptedResponse first = ScriptedResponse::ok("<em>a</em>");
  first.headers = {"Set-Cookie: lasting=1; Max-Age=3600; Path=/"};
  server.enqueue(first);
  server.set_default(ScriptedResponse::ok("<em>a</em>"));
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);

  std::ofstream(cookie_file(), std::ios::binary | std::ios::app) << "127.0.0.1\tFALSE\t/\tno expiry here\n";
  const std::string damaged = content_of(cookie_file());
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);
  EXPECT_EQ(said, "lexomir-cli: the cookie file '" + cookie_file() + "' was damaged and set aside as '" +
                      cookie_file() + ".damaged'\n");
  EXPECT_EQ(content_of(cookie_file() + ".damaged"), damaged);
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);
  EXPECT_EQ(said, "");
}

// A file past the size cap, or a lock that another process keeps through the whole run: the load and the
// save both meet it, and the run says it once.
TEST_F(CookiePersistenceTest, FileTooLargeOrLockedIsSaidOnce) {
  server.set_default(ScriptedResponse::ok("<em>a</em>"));
  ASSERT_EQ(mkdir(data_home.file("Lexomir").c_str(), 0700), 0);
  {
    std::ofstream big(cookie_file(), std::ios::binary);
    big << "# Netscape HTTP Cookie File\n";
    const std::string comment = "#" + std::string(1022, 'x') + "\n";
    for (int i = 0; i < 16 * 1024 + 1; ++i) big << comment;
  }
  ASSERT_EQ(chmod(cookie_file().c_str(), 0600), 0);
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);
  EXPECT_EQ(said, "lexomir-cli: cannot read the cookie file '" + cookie_file() + "': '" + cookie_file() +
                      "' is larger than 16777216 bytes; not used\n");
  std::filesystem::remove(cookie_file());

  const int held = open((cookie_file() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  // The lock every Lexomir process takes: an open-file-description lock on the whole file.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &whole), 0);
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);
  close(held);
  EXPECT_EQ(said, "lexomir-cli: the cookie file '" + cookie_file() +
                      "' stayed locked by another process; not used\n");
}

// Three runs at once, each given a cookie of its own by the service: all three are kept. The service answers
// none of them before all three have asked, so that each has read the file before any writes it.
TEST_F(CookiePersistenceTest, RunsAtOnceKeepEachOthersCookies) {
  constexpr int kRuns = 3;
  std::mutex mutex;
  std::condition_variable all_asked;
  int asked = 0;
  server.set_handler([&](const RecordedRequest&) -> std::optional<ScriptedResponse> {
    std::unique_lock lock(mutex);
    const int run = ++asked;
    all_asked.notify_all();
    all_asked.wait_for(lock, std::chrono::seconds(30), [&] { return asked >= kRuns; });
    ScriptedResponse response = ScriptedResponse::ok("<em>a</em>");
    if (run <= kRuns)
      response.headers = {"Set-Cookie: run" + std::to_string(run) + "=1; Max-Age=3600; Path=/"};
    return response;
  });
  std::vector<std::unique_ptr<Child>> runs;
  for (int run = 0; run < kRuns; ++run)
    runs.push_back(std::make_unique<Child>(cli_with_data_home(data_home.path(), highlight_args())));
  for (const auto& run : runs) {
    EXPECT_EQ(run->finish(), 0);
    EXPECT_EQ(run->err(), "");
  }
  const std::optional<std::string> sent = run_and_see_cookie();
  ASSERT_TRUE(sent.has_value());
  for (int run = 1; run <= kRuns; ++run)
    EXPECT_NE(sent->find("run" + std::to_string(run) + "=1"), std::string::npos) << *sent;
}

// What is at the cookie path, or the folder it lies in, is not the user's alone: the run says so once, goes
// on without it, never hangs on it, and leaves it as it was.
TEST_F(CookiePersistenceTest, FileNotTheUsersAloneIsSaidAndLeftAlone) {
  const std::string planted =
      "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t9999999999\tplanted\t1\n";
  struct Case {
    const char* name;
    std::function<bool(const std::string& folder, const std::string& path)> make;
    const char* said;
  };
  const auto write = [&](const std::string& path) {
    std::ofstream(path, std::ios::binary) << planted;
    return true;
  };
  const Case cases[] = {
      {"writable by others",
       [&](const std::string&, const std::string& path) {
         return write(path) && chmod(path.c_str(), 0666) == 0;
       },
       "is writable by others"},
      {"in a folder open to all",
       [&](const std::string& folder, const std::string& path) {
         return write(path) && chmod(folder.c_str(), 0777) == 0;
       },
       "is in a folder that others can write"},
      {"a FIFO", [](const std::string&, const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "is not a regular file"},
      {"a link",
       [&](const std::string& folder, const std::string& path) {
         return write(folder + "/elsewhere") && symlink("elsewhere", path.c_str()) == 0;
       },
       "is a symbolic link"},
  };
  ScriptedResponse response = ScriptedResponse::ok("<em>a</em>");
  response.headers = {"Set-Cookie: lasting=1; Max-Age=3600; Path=/"};
  server.set_default(response);
  const std::string folder = data_home.file("Lexomir");
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(c.make(folder, cookie_file())) << c.name;
    EXPECT_EQ(run_and_see_cookie(), std::nullopt) << c.name;
    EXPECT_EQ(said, "lexomir-cli: the cookie file '" + cookie_file() + "' " + c.said + "; not used\n")
        << c.name;
    struct stat info {};
    ASSERT_EQ(lstat(cookie_file().c_str(), &info), 0) << c.name;
    const std::string kept = S_ISLNK(info.st_mode) ? folder + "/elsewhere" : cookie_file();
    if (!S_ISFIFO(info.st_mode)) {
      EXPECT_EQ(content_of(kept), planted) << c.name;
    }
    chmod(folder.c_str(), 0700);
  }
}

}  // namespace
}  // namespace lexomir::testing
