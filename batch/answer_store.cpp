#include "batch/answer_store.h"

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
  std::error_code failed;
  const auto type = std::filesystem::status(platform::system_path(path_), failed).type();
  const bool special =
      type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular && !failed;
  if (special && resume_) {
    error = quoted + " is not a regular file, which --resume needs";
    return Opened::kRefused;
  }
  // A device or a pipe (-o /dev/null) has no records to keep: it is written as a stream is.
  if (!special) {
    lock_ = std::make_unique<platform::FileLock>(path_, std::chrono::milliseconds(0), /*follow_links=*/true);
    if (lock_->state() == platform::FileLock::State::kBusy) {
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

bool AnswerStore::put(const AnswerOut& out) {
  // An earlier run's record is in the file already.
  if (out.answer) {
    file_ << out.record << std::flush;
    if (!file_) return false;
  }
  if (resume_) written_.emplace_back(out.key, out.record);
  return true;
}

bool AnswerStore::finish(std::string& error) {
  file_.close();
  if (!resume_) return true;
  std::unordered_set<std::string> written;
  std::string text = writer_.head();
  for (const auto& [key, record] : written_) {
    text += record;
    written.insert(key);
  }
  std::unordered_map<std::string, const StoredAnswer*> latest;
  for (const StoredAnswer& stored : stored_->answers) latest[stored.key] = &stored;
  for (const StoredAnswer& stored : stored_->answers) {
    if (!written.insert(stored.key).second) continue;
    text += latest[stored.key]->text;
  }
  platform::ReplaceOptions replace;
  replace.links = platform::LinkHandling::kReplaceTarget;
  return platform::replace_content(path_, text, replace, error);
}

}  // namespace lexomir
