#pragma once
// Files and folders as the programs need them: a file's content replaced whole or not at all, a file locked
// for as long as one process works on it, a file read without ever blocking, and the program's own folders.
// One implementation per platform, chosen in CMake.
//
// The program holds every path as UTF-8 (on Linux, the bytes the system gave). Windows hears a narrow name
// in the ANSI code page, which cannot say most names a Chinese user gives (结果.jsonl turns into mojibake):
// so on Windows every name reaches the system here, as UTF-16, and nowhere else.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexomir::platform {

inline constexpr char kProgramName[] = "Lexomir";

// Where the program keeps what lasts between runs (cookies, the skin engine when it cannot sit beside the
// program): on Linux the folder Qt names AppDataLocation, found the way Qt finds it, so that the command-line
// tool, which has no Qt, agrees ($XDG_DATA_HOME, else ~/.local/share, then the program's name); on Windows
// %APPDATA%\Lexomir. Not created here.
std::string program_data_folder();

// The kind of failure the last call of this header that failed on this thread met, beside its error text
// (which stays as it is, for lexomir-cli and logs): read it at once after the call, as errno is read. The
// window tells the user the kind in the user's language and what to do about it.
enum class FileFault {
  kNone,
  kMissing,     // the file, or a folder on its way, is not there
  kDenied,      // no permission, or a read-only disk
  kInUse,       // another program holds it
  kDiskFull,    // no room left
  kFolder,      // a folder where a file was meant
  kNotRegular,  // a device, a pipe or such where a file was meant
  kTooLarge,    // larger than the caller takes
  kBadName,     // a name the system cannot take (too long, bad characters)
  kOther,
};
FileFault last_file_fault();

// The system's own form of a path the program holds, for the streams and std::filesystem calls that name a
// file: std::ifstream(system_path(name)), std::filesystem::status(system_path(name)). On Windows it is the
// UTF-16 of the UTF-8 name, on Linux the same bytes.
std::filesystem::path system_path(const std::string& path);

// Creates folder and its missing parents, the new ones private to the user.
bool make_private_folder(const std::string& folder);

// Whether anything, a dangling link included, has this name.
bool path_exists(const std::string& path);

// What a symbolic link at the path means to a replacement.
enum class LinkHandling {
  // The link is the user's way of naming the file (an output file given through a link): its target is
  // replaced, and the link stays a link.
  kReplaceTarget,
  // A link there is not to be trusted (a shared folder): the link itself is replaced by the new file, and
  // its target is never touched.
  kReplaceLink,
};

struct ReplaceOptions {
  LinkHandling links = LinkHandling::kReplaceLink;
  // The new file's permission bits; when not given, those of the file replaced, or for a new file what the
  // user's umask leaves of 0666.
  std::optional<unsigned> mode;
};

// Replaces the content of the file at path with exactly these bytes, so that a reader sees the old content or
// the new, never a mixture, and a crash leaves one of the two: a fresh file created exclusively in the same
// folder, written, flushed to disk, renamed over the old one, and the folder flushed. A file that has other
// hard links is rewritten in place instead, since a rename would part it from them: the new content is first
// kept whole beside it (see finish_interrupted_replacement), so that a crash in the middle of the rewrite
// leaves what finishes it. On failure returns false with error saying what failed, and leaves no temporary
// file behind.
bool replace_content(const std::string& path, std::string_view bytes, const ReplaceOptions& options,
                     std::string& error);

// What a replacement of the file at path (a regular file, links already followed) that a crash cut short
// left beside it: an in-place rewrite is finished from the copy kept for it, and our temporary files
// (".NAME." and sixteen hex digits) are removed. Only for whoever holds the file's lock, as nobody else may
// be replacing it then. False, with error, when something left could not be dealt with.
bool finish_interrupted_replacement(const std::string& path, std::string& error);

// The file that a chain of symbolic links at path ends at; path itself when it is no link. A dangling
// link's target counts.
std::optional<std::string> link_target(const std::string& path, std::string& error);

// What has this name, links followed.
enum class PathKind {
  kMissing,
  kFile,
  kFolder,
  kDevice,  // a character device: /dev/null, NUL; written as a stream is, never locked or replaced
  kPipe,    // a FIFO or a socket: opening it to write may wait for a reader forever
  kOther,
};
PathKind path_kind(const std::string& path);

// A whole regular file of at most limit bytes. Never blocks (a FIFO or a device at the path is refused, not
// opened for reading) and never follows a link when follow_links is false. Nothing when the file is missing
// (error empty) or cannot be read as one (error says why).
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit, bool follow_links,
                                             std::string& error);

// Why a file that should be the user's alone cannot be trusted to be: "is a symbolic link", "is not a regular
// file", "belongs to another user", "is writable by others", or of its folder, "is in a folder that others
// can write" or "is in a folder of another user". Decided from the owners and permission bits, not from
// whether this process can open the file (an administrator can open anything). Others are every user but
// this one: the world, and a group other than the user's own. Empty when the file, or the folder of a file
// not made yet, may be trusted; the folder of a file not made yet must exist.
std::string why_not_private(const std::string& path);

// Whether the file at path is a regular file of the user's that nobody else may read or write.
bool private_to_user(const std::string& path);

// Moves the file at path out of the way, to a new name beside it (path.tag, else path.tag-2 and on), never
// over another file. The new name, or nothing with error saying why.
std::optional<std::string> set_aside(const std::string& path, const std::string& tag, std::string& error);

// What of the file a lock covers.
enum class LockSpan {
  // The whole file: for a lock file, whose content nobody reads.
  kWhole,
  // One byte far beyond any content: for a file that others write while it is locked, since Windows
  // refuses reads and writes of a locked range, even through another handle of the same process.
  kMarker,
};

// An exclusive lock on a file, held until the object goes: only one process at a time holds it, and the
// system lets go of it when the process ends, however it ends. The file is created when missing (empty), a
// link at the path is followed only where the caller says so, and anything but a regular file is refused.
// The lock is a record lock of the open file on both systems (on Linux an open file description lock), so
// that a Linux process and a Windows program under Wine see each other's locks on one file.
class FileLock {
 public:
  enum class State { kLocked, kBusy, kFailed };

  // Waits up to wait for another holder to let go; zero tries once.
  FileLock(const std::string& path, std::chrono::milliseconds wait, bool follow_links,
           LockSpan span = LockSpan::kWhole);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  bool locked() const { return state_ == State::kLocked; }
  // Why the lock was not taken; empty when it was, or when another holder had it.
  const std::string& error() const { return error_; }

 private:
  State state_ = State::kFailed;
  std::string error_;
  std::intptr_t handle_ = -1;
};

// Tests only: called with the path once a FileLock has opened its file and before it locks it, so that a
// test can let another process act in between.
void set_lock_pause_for_tests(std::function<void(const std::string& path)> pause);

}  // namespace lexomir::platform
