// Files replaced, read and locked as the programs do it, on the real file system.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

// lstat reports a link's own mode, not its target's. The 07777 mask keeps the permission and
// set-id bits and drops the file type bits.
unsigned mode_of(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

bool is_link(const std::string& path) { return std::filesystem::is_symlink(path); }

TEST(ReplaceContent, NewFileTakesTheUmaskAndLeavesNothingBeside) {
  TempDir folder;
  // The mask is fixed so the expected mode does not depend on the environment: a new file made
  // with 0666 under mask 022 gets 0644. The mask is restored before any check can fail, so later
  // tests keep the old one.
  const mode_t old_mask = umask(022);
  EXPECT_TRUE(replace(folder.file("out"), "new", LinkHandling::kReplaceTarget));
  umask(old_mask);
  EXPECT_EQ(content_of(folder.file("out")), "new");
  EXPECT_EQ(mode_of(folder.file("out")), 0644u);
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(ReplaceContent, KeepsTheModeOfTheFileItReplaces) {
  TempDir folder;
  write(folder.file("out"), "old");
  // 0640 is not what mask 022 gives a new file, so finding it afterwards shows that the old mode
  // was carried over.
  chmod(folder.file("out").c_str(), 0640);
  EXPECT_TRUE(replace(folder.file("out"), "new", LinkHandling::kReplaceTarget));
  EXPECT_EQ(content_of(folder.file("out")), "new");
  EXPECT_EQ(mode_of(folder.file("out")), 0640u);
}

TEST(ReplaceContent, AGivenModeHolds) {
  TempDir folder;
  write(folder.file("out"), "old");
  ReplaceOptions options;
  // An explicit mode wins over the mode of the file being replaced.
  options.mode = 0600;
  std::string error;
  EXPECT_TRUE(platform::replace_content(folder.file("out"), "new", options, error)) << error;
  EXPECT_EQ(mode_of(folder.file("out")), 0600u);
}

TEST(ReplaceContent, ALinkTheUserGaveHasItsTargetReplaced) {
  TempDir folder;
  std::filesystem::create_directory(folder.file("real"));
  write(folder.file("real/answers"), "old");
  chmod(folder.file("real/answers").c_str(), 0604);
  // The link's target is relative, so it resolves against the link's folder. The entry counts
  // check that no temporary file was left beside the link or beside the target.
  std::filesystem::create_symlink("real/answers", folder.file("link"));
  EXPECT_TRUE(replace(folder.file("link"), "new", LinkHandling::kReplaceTarget));
  EXPECT_TRUE(is_link(folder.file("link")));
  EXPECT_EQ(content_of(folder.file("real/answers")), "new");
  EXPECT_EQ(mode_of(folder.file("real/answers")), 0604u);
  EXPECT_EQ(entries(folder.path()), 2u);
  EXPECT_EQ(entries(folder.file("real")), 1u);
}

TEST(ReplaceContent, APlantedLinkIsReplacedAndItsTargetLeftAlone) {
  TempDir folder;
  write(folder.file("victim"), "precious");
  std::filesystem::create_symlink(folder.file("victim"), folder.file("skin"));
  // kReplaceLink puts a regular file where the link stood, so content written through the path
  // cannot reach the file the link points to.
  EXPECT_TRUE(replace(folder.file("skin"), "new", LinkHandling::kReplaceLink));
  EXPECT_FALSE(is_link(folder.file("skin")));
  EXPECT_EQ(content_of(folder.file("skin")), "new");
  EXPECT_EQ(content_of(folder.file("victim")), "precious");
}

TEST(ReadRegularFile, FollowsALinkOnlyWhenToldAndRefusesAFifo) {
  TempDir folder;
  write(folder.file("small"), "abc");
  std::filesystem::create_symlink(folder.file("small"), folder.file("link"));
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  std::string error;

  // With following allowed the link is read through; without it the same path is refused and the
  // error is filled in.
  EXPECT_EQ(platform::read_regular_file(folder.file("link"), 3, true, error), "abc");
  EXPECT_FALSE(platform::read_regular_file(folder.file("link"), 3, false, error));
  EXPECT_FALSE(error.empty());
  // A FIFO with no writer would hang a plain open; here it is refused at once.
  EXPECT_FALSE(platform::read_regular_file(folder.file("fifo"), 3, false, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(FileLock, RefusesWhatIsNoRegularFile) {
  TempDir folder;
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  FileLock fifo(folder.file("fifo"), std::chrono::milliseconds(0), true);
  // A FIFO, and a link opened without following, both give kFailed rather than kBusy, so a caller
  // can tell a refusal from contention.
  EXPECT_EQ(fifo.state(), FileLock::State::kFailed);
  write(folder.file("real"), "");
  std::filesystem::create_symlink(folder.file("real"), folder.file("link"));
  FileLock link(folder.file("link"), std::chrono::milliseconds(0), false);
  EXPECT_EQ(link.state(), FileLock::State::kFailed);
}

// A lock of ours is a record lock that a process-wide one (what Wine takes for LockFileEx) runs into: a
// child process's fcntl lock on the file keeps ours out, and ours keeps out the child's.
TEST(FileLock, SeenByRecordLocksOfOtherProcesses) {
  TempDir folder;
  const std::string path = folder.file("answers.csv.lock");
  write(path, "");
  // Forks a child that opens the file and takes an fcntl write lock, where l_len 0 covers the
  // whole file. The child exits 1 if refused and 0 if the lock is taken. When told to hold, it
  // creates the "held" marker and sleeps until killed. _exit skips the handlers the child
  // inherited from the test process.
  const auto child_locks = [&](bool hold_until_killed) {
    const pid_t child = fork();
    if (child == 0) {
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      if (::fcntl(fd, F_SETLK, &range) != 0) _exit(1);
      if (!hold_until_killed) _exit(0);
      write(folder.file("held"), "");
      for (;;) pause();
    }
    return child;
  };
  {
    FileLock ours(path, std::chrono::milliseconds(0), false);
    ASSERT_TRUE(ours.locked());
    int status = -1;
    const pid_t child = child_locks(false);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit status 1 means the child's fcntl lock was refused because ours was held.
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the other process took the lock we hold";
  }
  const pid_t holder = child_locks(true);
  // Polls for up to 1000 × 10 ms = 10 s until the child shows it holds the lock, so ours is tried
  // only after the child's is in place.
  for (int i = 0; i < 1000 && !platform::path_exists(folder.file("held")); ++i) usleep(10000);
  FileLock ours(path, std::chrono::milliseconds(0), false);
  EXPECT_EQ(ours.state(), FileLock::State::kBusy);
  // The child holds its lock until killed; reaping it keeps it from outliving the test.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

TEST(PathKind, TellsWhatWouldBlockFromWhatIsWrittenAsAStream) {
  TempDir folder;
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  write(folder.file("file"), "");
  EXPECT_EQ(platform::path_kind(folder.file("fifo")), platform::PathKind::kPipe);
  // A pipe or device would block or stream on open, while a file or folder can be handled as
  // stored. A missing path is reported as kMissing rather than as an error.
  EXPECT_EQ(platform::path_kind("/dev/null"), platform::PathKind::kDevice);
  EXPECT_EQ(platform::path_kind(folder.file("file")), platform::PathKind::kFile);
  EXPECT_EQ(platform::path_kind(folder.path()), platform::PathKind::kFolder);
  EXPECT_EQ(platform::path_kind(folder.file("none")), platform::PathKind::kMissing);
}

}  // namespace
}  // namespace lexomir::testing
