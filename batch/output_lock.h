#pragma once
// The lock every writer of a user's file takes: lexomir-cli's -o, the window's exports, the window's kept
// batch. It is held on a lock file beside the file (NAME.lock, the same on Linux and Windows), which is
// never renamed, so that a file replaced by a rename is still locked by the name: a process that opened the
// old file before the rename cannot end up holding a lock on a file nobody uses. A file of several names
// (hard links) is also marked through itself, so that a writer given another of its names sees the lock too.
// Whoever takes the lock finishes what a crash left of an earlier replacement of the file.
#include <memory>
#include <mutex>
#include <string>

#include "platform/files/files.h"

namespace lexomir {

class OutputLock {
 public:
  enum class State { kLocked, kBusy, kFailed };

  // path: the file as the user named it; links are followed, and the lock is beside the file they name.
  explicit OutputLock(const std::string& path);

  State state() const { return state_; }
  bool locked() const { return state_ == State::kLocked; }
  // Why the lock was not taken, or what a crash left that could not be finished; empty when another holder
  // had it.
  const std::string& error() const { return error_; }
  // Its kind, for a message in the user's language.
  platform::FileFault fault() const { return fault_; }
  // The file the lock stands for, links followed.
  const std::string& target() const { return target_; }

  // Lets go of the file itself, keeping the lock file: Windows will not rename a new file over one that a
  // handle of ours is open on.
  void release_file() { marker_.reset(); }

  static std::string lock_file_of(const std::string& target) { return target + ".lock"; }

  // What the window says when the lock was not taken: in use by another writer, or why not.
  std::string refusal_for_window(const std::string& path) const;

 private:
  State state_ = State::kFailed;
  std::string error_;
  platform::FileFault fault_ = platform::FileFault::kNone;
  std::string target_;
  std::unique_ptr<platform::FileLock> lock_;
  std::unique_ptr<platform::FileLock> marker_;
};

// A file that belongs to one owner for as long as the owner lives, such as the batch a window keeps: its
// lock is taken the first time it is wanted and kept from then on, only the lock file held, so that the
// owner may replace the file whenever it likes. Safe to ask from any thread.
class OutputClaim {
 public:
  explicit OutputClaim(std::string path) : path_(std::move(path)) {}
  // Whether this owner holds the file: taken now, or before.
  bool take();

 private:
  std::mutex mutex_;
  std::string path_;
  std::unique_ptr<OutputLock> lock_;
};

}  // namespace lexomir
