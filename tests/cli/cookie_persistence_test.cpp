// The cookies that last between runs, through the built lexomir-cli: a run keeps what the service set in
// the data folder that XDG_DATA_HOME names, and the next run sends it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace lexomir::testing {
namespace {

// Runs the tool with XDG_DATA_HOME pointed at data_home and its output thrown away; its exit status.
int run_cli(const std::string& data_home, const std::vector<std::string>& args) {
  std::vector<std::string> env_text = {"XDG_DATA_HOME=" + data_home};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0) env_text.emplace_back(*entry);
  }
  std::vector<char*> env;
  for (auto& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_text = {LEXOMIR_CLI_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, LEXOMIR_CLI_PROGRAM, &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class CookiePersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_home.ok());
    ASSERT_TRUE(server.ok());
  }

  // One highlight run of the tool against the loopback service; the Cookie header of its request.
  std::optional<std::string> run_and_see_cookie() {
    server.clear_requests();
    EXPECT_EQ(run_cli(data_home.path(), {"-m", "highlight", "--host", server.host_port(), "--quiet", "x"}),
              0);
    EXPECT_EQ(server.request_count(), 1u);
    return server.request_count() == 0 ? std::nullopt : server.requests().front().header("Cookie");
  }

  std::string cookie_file() const { return data_home.file("Lexomir/cookies.txt"); }

  TempDir data_home;
  LoopbackServer server;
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

TEST_F(CookiePersistenceTest, DamagedFileStartsAnEmptyStoreNotAFailedRun) {
  ScriptedResponse first = ScriptedResponse::ok("<em>a</em>");
  first.headers = {"Set-Cookie: lasting=1; Max-Age=3600; Path=/"};
  server.enqueue(first);
  server.set_default(ScriptedResponse::ok("<em>a</em>"));
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);

  std::ofstream(cookie_file(), std::ios::binary | std::ios::app) << "127.0.0.1\tFALSE\t/\tno expiry here\n";
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);
  // The damaged file was replaced by a good one, empty of cookies.
  EXPECT_EQ(run_and_see_cookie(), std::nullopt);
}

}  // namespace
}  // namespace lexomir::testing
