#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "platform/files/files.h"
#include "platform/files/replacement_names.h"

namespace lexomir::platform {
namespace {

// Links in a chain before we call it a loop, as the kernel does.
constexpr int kMostLinksFollowed = 40;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  // Closing can report a failed write, so the caller wants its result.
  bool close() { return ::close(release()) == 0; }

 private:
  int fd_;
};

thread_local FileFault file_fault = FileFault::kNone;

FileFault fault_of_errno(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileFault::kMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileFault::kDenied;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return FileFault::kInUse;
    case ENOSPC:
    case EDQUOT:
      return FileFault::kDiskFull;
    case EISDIR:
      return FileFault::kFolder;
    case EFBIG:
      return FileFault::kTooLarge;
    case ENAMETOOLONG:
    case EILSEQ:
      return FileFault::kBadName;
    default:
      return FileFault::kOther;
  }
}

// The error text of a failed call, its kind kept for last_file_fault.
std::string failed(FileFault fault, std::string text) {
  file_fault = fault;
  return text;
}

std::string describe_errno(const std::string& what) {
  const int code = errno;
  return failed(fault_of_errno(code), what + ": " + std::strerror(code));
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The file a chain of links ends at (the path itself when it is no link); a dangling link's target counts.
std::optional<std::string> final_target(std::string path, std::string& error) {
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      error = describe_errno("cannot read the link '" + path + "'");
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    path = (target.empty() || target.front() == '/') ? target : folder_of(path) + "/" + target;
  }
  error = failed(FileFault::kOther, "too many links at '" + path + "'");
  return std::nullopt;
}

// A new file of our own beside path: created exclusively, so that nothing planted there can stand in for it.
Descriptor create_beside(const std::string& path, unsigned mode, std::string& temporary) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder_of(path) + "/" + detail::temporary_name(name_of(path), random());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return Descriptor(fd);
  }
  return Descriptor(-1);
}

bool sync_folder(const std::string& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// The bytes written over the old ones, then the rest cut off: the same file, but torn by a crash.
bool write_in_place(const std::string& path, std::string_view bytes, std::string& error) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    error = describe_errno("cannot write '" + path + "'");
    return false;
  }
  if (!write_all(fd.get(), bytes) || ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 ||
      ::fsync(fd.get()) != 0 || !fd.close()) {
    error = describe_errno("cannot write '" + path + "'");
    return false;
  }
  return true;
}

// For a file that must stay the same file (other hard links, an owner we could not give a new one). The new
// content is first kept whole beside it under a name of its own, so that a crash during the rewrite leaves
// what finishes it at the next start; the copy goes once the file itself is on disk.
bool rewrite_in_place(const std::string& path, std::string_view bytes, std::string& error) {
  std::string temporary;
  Descriptor fd = create_beside(path, 0600, temporary);
  if (fd.get() < 0) {
    error = describe_errno("cannot create a file beside '" + path + "'");
    return false;
  }
  const std::string copy = folder_of(path) + "/" + detail::rewrite_copy_name(name_of(path));
  bool ok = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (!ok || ::rename(temporary.c_str(), copy.c_str()) != 0 || !sync_folder(folder_of(path))) {
    error = describe_errno("cannot keep a copy beside '" + path + "'");
    ::unlink(temporary.c_str());
    ::unlink(copy.c_str());
    return false;
  }
  if (!write_in_place(path, bytes, error)) {
    error += "; the next run on it finishes the rewrite from '" + copy + "'";
    return false;
  }
  ::unlink(copy.c_str());
  sync_folder(folder_of(path));
  return true;
}

}  // namespace

std::string program_data_folder() {
  // As QStandardPaths does (Qt 6.4 takes even a relative XDG_DATA_HOME as it is): XDG_DATA_HOME when it is
  // set, else the home folder's .local/share, and the home folder is HOME (the root folder when that is
  // empty).
  std::string base;
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home != nullptr && data_home[0] != '\0') {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr && home[0] != '\0' ? home : "") + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + kProgramName;
}

bool make_private_folder(const std::string& folder) {
  std::size_t from = 0;
  while (from <= folder.size()) {
    std::size_t slash = folder.find('/', from);
    if (slash == std::string::npos) slash = folder.size();
    const std::string partial = folder.substr(0, slash);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    from = slash + 1;
  }
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::filesystem::path system_path(const std::string& path) { return std::filesystem::path(path); }

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool replace_content(const std::string& path, std::string_view bytes, const ReplaceOptions& options,
                     std::string& error) {
  std::string target = path;
  if (options.links == LinkHandling::kReplaceTarget) {
    const std::optional<std::string> resolved = final_target(path, error);
    if (!resolved) return false;
    target = *resolved;
  }

  struct stat old {};
  const bool replacing = ::lstat(target.c_str(), &old) == 0;
  if (replacing && S_ISREG(old.st_mode) && old.st_nlink > 1) return rewrite_in_place(target, bytes, error);
  if (replacing && S_ISDIR(old.st_mode)) {
    error = failed(FileFault::kFolder, "'" + target + "' is a folder");
    return false;
  }

  std::string temporary;
  Descriptor fd = create_beside(target, options.mode.value_or(0666), temporary);
  if (fd.get() < 0) {
    error = describe_errno("cannot create a file beside '" + target + "'");
    return false;
  }
  bool kept_owner = true;
  bool ok = true;
  // The replacement is the same file to its owner: same permissions, same owner where we may give it.
  const bool same_file = replacing && S_ISREG(old.st_mode);
  if (options.mode || same_file) {
    ok = ::fchmod(fd.get(), options.mode ? static_cast<mode_t>(*options.mode) : old.st_mode & 07777) == 0;
  }
  if (same_file && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
    kept_owner = ::fchown(fd.get(), old.st_uid, old.st_gid) == 0;
  if (!kept_owner) {
    fd.close();
    ::unlink(temporary.c_str());
    return rewrite_in_place(target, bytes, error);
  }
  ok = ok && write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = describe_errno("cannot replace '" + target + "'");
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename is only lasting once the folder that records it is on disk too.
  sync_folder(folder_of(target));
  return true;
}

bool finish_interrupted_replacement(const std::string& path, std::string& error) {
  const std::string folder = folder_of(path);
  const std::string name = name_of(path);
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      if (!detail::is_temporary_name(entry->d_name, name)) continue;
      const std::string leftover = folder + "/" + entry->d_name;
      struct stat info {};
      if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(leftover.c_str());
    }
    ::closedir(listing);
  }
  const std::string copy = folder + "/" + detail::rewrite_copy_name(name);
  struct stat info {};
  if (::lstat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
  std::string problem;
  const std::optional<std::string> bytes =
      read_regular_file(copy, static_cast<std::size_t>(info.st_size), false, problem);
  if (!bytes || !write_in_place(path, *bytes, problem)) {
    error = "cannot finish the rewrite of '" + path + "' that a crash cut short: " + problem;
    return false;
  }
  ::unlink(copy.c_str());
  sync_folder(folder);
  return true;
}

std::optional<std::string> link_target(const std::string& path, std::string& error) {
  return final_target(path, error);
}

PathKind path_kind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? PathKind::kMissing : PathKind::kOther;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  if (S_ISDIR(info.st_mode)) return PathKind::kFolder;
  if (S_ISCHR(info.st_mode)) return PathKind::kDevice;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return PathKind::kPipe;
  return PathKind::kOther;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit, bool follow_links,
                                             std::string& error) {
  error.clear();
  // O_NONBLOCK: a FIFO planted at the path must not hang the program until somebody writes to it.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW)));
  if (fd.get() < 0) {
    if (errno != ENOENT) error = describe_errno("cannot read '" + path + "'");
    if (errno == ENOENT) file_fault = FileFault::kMissing;
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error = describe_errno("cannot read '" + path + "'");
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = failed(S_ISDIR(info.st_mode) ? FileFault::kFolder : FileFault::kNotRegular,
                   "'" + path + "' is not a regular file");
    return std::nullopt;
  }
  if (static_cast<std::size_t>(info.st_size) > limit) {
    error = failed(FileFault::kTooLarge, "'" + path + "' is larger than " + std::to_string(limit) + " bytes");
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = describe_errno("cannot read '" + path + "'");
      return std::nullopt;
    }
    if (got == 0) break;
    // The file may grow while we read it; the limit holds all the same.
    if (content.size() + static_cast<std::size_t>(got) > limit) {
      error =
          failed(FileFault::kTooLarge, "'" + path + "' is larger than " + std::to_string(limit) + " bytes");
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

std::string why_not_private(const std::string& path) {
  // Writable by a group is harmless when the group is the user's own, as where each user has a group of
  // their own and a umask of 002.
  const auto writable_by_others = [](const struct stat& info) {
    return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid());
  };
  struct stat folder {};
  if (::stat(folder_of(path).c_str(), &folder) != 0) return describe_errno("has no folder");
  if (folder.st_uid != ::geteuid() && folder.st_uid != 0) return "is in a folder of another user";
  if (writable_by_others(folder)) return "is in a folder that others can write";
  struct stat file {};
  if (::lstat(path.c_str(), &file) != 0) return errno == ENOENT ? "" : describe_errno("cannot be seen");
  if (S_ISLNK(file.st_mode)) return "is a symbolic link";
  if (!S_ISREG(file.st_mode)) return "is not a regular file";
  if (file.st_uid != ::geteuid()) return "belongs to another user";
  if (writable_by_others(file)) return "is writable by others";
  return "";
}

bool private_to_user(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
         info.st_uid == ::geteuid();
}

std::optional<std::string> set_aside(const std::string& path, const std::string& tag, std::string& error) {
  for (int number = 1; number <= 1000; ++number) {
    const std::string aside = path + "." + tag + (number == 1 ? "" : "-" + std::to_string(number));
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    // A file system that cannot rename without replacing: a second name made exclusively, then the first
    // one let go.
    if (errno == EINVAL && ::link(path.c_str(), aside.c_str()) == 0) {
      ::unlink(path.c_str());
      return aside;
    }
    if (errno == EEXIST) continue;
    error = describe_errno("cannot set '" + path + "' aside");
    return std::nullopt;
  }
  error = failed(FileFault::kOther, "cannot set '" + path + "' aside: too many files set aside beside it");
  return std::nullopt;
}

namespace {

std::function<void(const std::string&)>& lock_pause() {
  static std::function<void(const std::string&)> pause;
  return pause;
}

}  // namespace

void set_lock_pause_for_tests(std::function<void(const std::string& path)> pause) {
  lock_pause() = std::move(pause);
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait, bool follow_links,
                   LockSpan span) {
  // A record lock wants a descriptor that may write; O_NONBLOCK keeps a FIFO from hanging the open.
  Descriptor fd(::open(path.c_str(),
                       O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW), 0666));
  if (fd.get() < 0) {
    error_ = describe_errno("cannot open '" + path + "'");
    return;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error_ = failed(FileFault::kNotRegular, "'" + path + "' is not a regular file");
    return;
  }
  if (lock_pause()) lock_pause()(path);
  // An open file description lock: it belongs to this descriptor, not to the process, so two locks of one
  // process exclude each other as two processes' do, and closing another descriptor of the file lets go of
  // nothing. It conflicts with the process-wide record locks that Wine takes for LockFileEx.
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = span == LockSpan::kWhole ? 0 : detail::kLockMarkerOffset;
  range.l_len = span == LockSpan::kWhole ? 0 : 1;
  const auto give_up = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::fcntl(fd.get(), F_OFD_SETLK, &range) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) {
      error_ = describe_errno("cannot lock '" + path + "'");
      return;
    }
    if (std::chrono::steady_clock::now() >= give_up) {
      state_ = State::kBusy;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  state_ = State::kLocked;
  handle_ = fd.release();
}

FileLock::~FileLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

FileFault last_file_fault() { return file_fault; }

}  // namespace lexomir::platform
