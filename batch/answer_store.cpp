#include "batch/answer_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace lexomir {

namespace {

// More than any batch writes; a larger file is refused rather than read into memory.
constexpr std::size_t kLargestFile = std::size_t(1) << 30;

std::string system_error() { return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string(); }

}  // namespace

AnswerStore::Opened AnswerStore::open(std::string& error) {
  const std::string quoted = "'" + path_ + "'";
  const platform::PathKind kind = platform::path_kind(path_);
  // Opening a FIFO to write waits for a reader, maybe forever.
  if (kind == platform::PathKind::kPipe) {
    error = quoted + " is a pipe, not a file; give -o a file";
    return Opened::kFailed;
  }
  const bool special = kind != platform::PathKind::kMissing && kind != platform::PathKind::kFile;
  if (special && resume_) {
    error = quoted + " is not a regular file, which --resume needs";
    return Opened::kRefused;
  }
  // A device (-o /dev/null, -o NUL) has no records to keep: it is written as a stream is.
  if (!special) {
    lock_ = std::make_unique<OutputLock>(path_);
    if (lock_->state() == OutputLock::State::kBusy) {
      error = quoted + " is in use by another lexomir-cli; wait for it to end, or give another -o FILE";
      return Opened::kBusy;
    }
    if (!lock_->locked()) {
      error = lock_->error();
      return Opened::kFailed;
    }
  }

  bool fresh = true;
  if (resume_) {
    std::string problem;
    const std::optional<std::string> content =
        platform::read_regular_file(path_, kLargestFile, true, problem);
    // Unreadable or too large to read: not read whole, so left as it is.
    if (!content && !problem.empty()) {
      error = problem + "; it was left as it is";
      return Opened::kRefused;
    }
    stored_ = read_answer_file(content ? *content : std::string(), options_, problem);
    if (!stored_) {
      error = quoted + " " + problem;
      return Opened::kRefused;
    }
    fresh = stored_->complete_bytes == 0;
    // An answer that a crash or a full disk cut short goes, to be asked again.
    if (content && stored_->complete_bytes < content->size()) {
      std::error_code failed;
      std::filesystem::resize_file(platform::system_path(path_), stored_->complete_bytes, failed);
      if (failed) {
        error = "cannot mend " + quoted + ": " + failed.message();
        return Opened::kFailed;
      }
    }
  }
  errno = 0;
  file_.open(platform::system_path(path_), std::ios::binary | (resume_ ? std::ios::app : std::ios::trunc));
  if (!file_) {
    error = "cannot write " + quoted + system_error();
    return Opened::kFailed;
  }
  if (fresh) file_ << writer_.head() << std::flush;
  if (!file_) {
    error = "cannot write " + quoted + system_error();
    return Opened::kFailed;
  }
  return Opened::kOk;
}

bool AnswerStore::open_held(std::string& error) {
  errno = 0;
  file_.open(platform::system_path(path_), std::ios::binary | std::ios::app);
  if (!file_) {
    error = "cannot write '" + path_ + "'" + system_error();
    return false;
  }
  return true;
}

bool AnswerStore::put(const AnswerOut& out) {
  // An earlier run's record is in the file already.
  if (out.answer) {
    file_ << out.record << std::flush;
    if (!file_) return false;
  }
  if (resume_) written_.emplace_back(out.key, out.record);
  return true;
}

bool AnswerStore::finish(bool whole_input, std::string& error) {
  file_.close();
  if (!resume_) return true;
  std::unordered_set<std::string> written;
  std::string text = writer_.head();
  for (const auto& [key, record] : written_) {
    text += record;
    written.insert(key);
  }
  if (!whole_input) {
    // The lines not reached keep their answers, numbered after those written in the order of their old
    // places, so that each still finds its line when the batch is resumed again.
    std::unordered_map<std::string, const StoredAnswer*> latest;
    for (const StoredAnswer& stored : stored_->answers) latest[stored.key] = &stored;
    std::vector<const StoredAnswer*> rest;
    for (const auto& [key, stored] : latest) {
      if (!written.count(key)) rest.push_back(stored);
    }
    std::sort(rest.begin(), rest.end(), [](const StoredAnswer* a, const StoredAnswer* b) {
      return a->index != b->index ? a->index < b->index : a->key < b->key;
    });
    std::size_t index = written_.size();
    for (const StoredAnswer* stored : rest) text += writer_.renumbered(stored->text, ++index);
  }
  // No handle of ours may be open on the file when a new one is renamed over it.
  lock_->release_file();
  platform::ReplaceOptions replace;
  replace.links = platform::LinkHandling::kReplaceTarget;
  return platform::replace_content(path_, text, replace, error);
}
}  // namespace lexomir
