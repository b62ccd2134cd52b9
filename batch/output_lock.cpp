/*
 * Takes the write lock for a user's file in a fixed order: it follows links to the real file, then
 * locks the NAME.lock file beside it without waiting. If the file already exists, it also takes a
 * marker lock on the file itself. Last, it finishes any replacement a crash left behind. Any
 * failed step releases what was already held and records a state, error text and fault kind.
 * `OutputClaim::take` builds such a lock once, drops the marker and keeps the lock file for the
 * owner's lifetime.
 */
#include "batch/output_lock.h"

#include <chrono>

namespace lexomir {

OutputLock::OutputLock(const std::string& path) {
  // If the link cannot be resolved, `state_` keeps its default of `kFailed`.
  const std::optional<std::string> target = platform::link_target(path, error_);
  if (!target) {
    fault_ = platform::last_file_fault();
    return;
  }
  target_ = *target;
  // A zero wait means a lock held by someone else shows up at once as busy, instead of stalling
  // the caller.
  lock_ = std::make_unique<platform::FileLock>(lock_file_of(target_), std::chrono::milliseconds(0),
                                               /*follow_links=*/false);
  if (lock_->state() != platform::FileLock::State::kLocked) {
    state_ = lock_->state() == platform::FileLock::State::kBusy ? State::kBusy : State::kFailed;
    error_ = lock_->error();
    // Busy is reported as `kInUse`, so callers can tell "another writer has it" apart from a lock
    // file that could not be made.
    fault_ = state_ == State::kBusy ? platform::FileFault::kInUse : platform::last_file_fault();
    lock_.reset();
    return;
  }
  // A file that is not there yet has no other names.
  if (platform::path_kind(target_) == platform::PathKind::kFile) {
    marker_ = std::make_unique<platform::FileLock>(target_, std::chrono::milliseconds(0),
                                                   /*follow_links=*/false, platform::LockSpan::kMarker);
    if (marker_->state() != platform::FileLock::State::kLocked) {
      state_ = marker_->state() == platform::FileLock::State::kBusy ? State::kBusy : State::kFailed;
      error_ = marker_->error();
      fault_ = state_ == State::kBusy ? platform::FileFault::kInUse : platform::last_file_fault();
      marker_.reset();
      lock_.reset();
      return;
    }
  }
  // This runs only after the locks are held, so no other writer can be in the middle of replacing
  // the same file.
  if (!platform::finish_interrupted_replacement(target_, error_)) {
    fault_ = platform::last_file_fault();
    marker_.reset();
    lock_.reset();
    return;
  }
  state_ = State::kLocked;
}

std::string OutputLock::refusal_for_window(const std::string& path) const {
  if (state_ != State::kBusy) return error_;
  return "“" + path + "”正被另一个程序（lexomir-cli 或另一个 Lexomir 窗口）写入，请等它写完，或换一个文件";
}

bool OutputClaim::take() {
  std::lock_guard hold(mutex_);
  if (!lock_) {
    auto lock = std::make_unique<OutputLock>(path_);
    if (!lock->locked()) return false;
    // Only the marker on the file is dropped. The lock file stays held, so the owner can later
    // rename a new file over the old one.
    lock->release_file();
    lock_ = std::move(lock);
  }
  return true;
}

}  // namespace lexomir
