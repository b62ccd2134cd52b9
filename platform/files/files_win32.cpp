// Files and folders over Win32. Paths are UTF-8 here, as the rest of the program hands them over, and wide
// at the system's border.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <utility>

#include "platform/files/files.h"
#include "platform/files/replacement_names.h"

namespace lexomir::platform {
namespace {

// Converts in two passes: the first call, given no buffer, returns the UTF-16 length, and the
// second fills a string of exactly that size. For example, "é" is two UTF-8 bytes and becomes one
// wide character. When the measuring call fails, n is 0 and the result is empty rather than an
// error.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The same two-pass conversion back to UTF-8, with the same empty result when measuring fails.
std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

// Set only by failed and describe_error, and read by last_file_fault. Each thread sees only its
// own value. Nothing resets it after a success, so it keeps the latest failure even across later
// successful calls.
thread_local FileFault file_fault = FileFault::kNone;

// Sorts Win32 error codes into the kinds callers act on; any code not listed becomes kOther.
FileFault fault_of_code(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return FileFault::kMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FileFault::kDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FileFault::kInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFault::kDiskFull;
    case ERROR_DIRECTORY:
      return FileFault::kFolder;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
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

// The default argument captures the code at the call, before FormatMessageW or LocalFree can
// change the thread's last error.
std::string describe_error(const std::string& what, DWORD code = GetLastError()) {
  file_fault = fault_of_code(code);
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // A code with no system text still yields a message: "error" followed by its number.
  std::wstring text =
      length != 0 && message != nullptr ? std::wstring(message, length) : L"error " + std::to_wstring(code);
  if (message != nullptr) LocalFree(message);
  // Trailing line breaks and periods are trimmed so the text can sit inside a longer message; for
  // example "Access is denied.\r\n" becomes "Access is denied".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
    text.pop_back();
  return what + ": " + utf8(text);
}

// Owns one HANDLE and closes it on destruction. Both INVALID_HANDLE_VALUE and null count as
// holding nothing.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Releases before closing, so the destructor never closes the handle a second time, even when
  // CloseHandle fails.
  bool close() { return CloseHandle(release()) != 0; }

 private:
  HANDLE handle_;
};

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Cuts at the last separator of either kind, so "C:\\a\\b.txt" gives "C:\\a". With no separator
// the result is "."; a separator only at index 0 is kept, so "\\x" gives "\\".
std::string folder_of(const std::string& path) {
  std::size_t cut = path.size();
  while (cut > 0 && !is_separator(path[cut - 1])) --cut;
  return cut == 0 ? "." : path.substr(0, cut - 1 == 0 ? 1 : cut - 1);
}

// For "C:\\a\\b.txt" this gives "b.txt". With no separator the result is the whole path; with a
// trailing separator it is empty.
std::string name_of(const std::string& path) {
  std::size_t cut = path.size();
  while (cut > 0 && !is_separator(path[cut - 1])) --cut;
  return path.substr(cut);
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD length, so writes are capped at 1 GiB each; 3 GiB of bytes takes
    // three writes. A write that reports zero bytes counts as failure, so the loop cannot spin.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The file a link at the path finally names; the path itself when it is no link or names nothing yet.
std::optional<std::string> final_target(const std::string& path, std::string& error) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  // Only reparse points are followed. An ordinary file, or a path that cannot be queried, such as
  // a missing one, comes back unchanged.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  // Opening with no access rights and without FILE_FLAG_OPEN_REPARSE_POINT makes the system follow
  // the links to their end; the handle then names the final file.
  Handle file(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    // A link whose end does not exist fails here as not found and is reported as kMissing.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) {
      error = failed(FileFault::kMissing, "'" + path + "' is a link to nothing");
    } else {
      error = describe_error("cannot follow '" + path + "'");
    }
    return std::nullopt;
  }
  wchar_t buffer[32768];
  const DWORD length = GetFinalPathNameByHandleW(file.get(), buffer, 32768, FILE_NAME_NORMALIZED);
  // A return of 32768 or more is the size the name would need, so a name that does not fit is
  // treated as failure.
  if (length == 0 || length >= 32768) {
    error = describe_error("cannot follow '" + path + "'");
    return std::nullopt;
  }
  std::wstring target(buffer, length);
  // Drops the long-path prefix, so "\\\\?\\C:\\data\\x" becomes "C:\\data\\x".
  if (target.rfind(L"\\\\?\\", 0) == 0) target.erase(0, 4);
  return utf8(target);
}

// A fresh file beside path, created exclusively, so nothing already there (a planted link) is written.
Handle create_beside(const std::string& path, std::string& temporary) {
  // Each attempt draws a 64-bit value for detail::temporary_name. CREATE_NEW fails when the name
  // is taken, so only that error leads to another try, up to 100. Share mode 0 keeps others out
  // while the file is written.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string folder = folder_of(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "\\" + detail::temporary_name(name_of(path), random());
    Handle file(CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    // Any other failure returns at once with the thread's last error intact for describe_error.
    // temporary always holds the last name tried.
    if (file.valid() || GetLastError() != ERROR_FILE_EXISTS) return Handle(file.release());
  }
  return Handle();
}

// The bytes written over the old ones, then the rest cut off: the same file, but torn by a crash.
bool write_in_place(const std::string& path, std::string_view bytes, std::string& error) {
  // OPEN_EXISTING never creates the file. FILE_SHARE_READ lets readers in but refuses a second
  // writer.
  Handle file(CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  // SetEndOfFile cuts at the position the writes reached, so a 10-byte file rewritten with 4 bytes
  // ends at 4. The flush makes success mean the bytes are on disk.
  if (!file.valid() || !write_all(file.get(), bytes) || !SetEndOfFile(file.get()) ||
      !FlushFileBuffers(file.get()) || !file.close()) {
    error = describe_error("cannot rewrite '" + path + "'");
    return false;
  }
  return true;
}

// For a file that must stay the same file (other hard links). The new content is first kept whole beside it
// under a name of its own, so that a crash during the rewrite leaves what finishes it at the next start; the
// copy goes once the file itself is on disk.
bool rewrite_in_place(const std::string& path, std::string_view bytes, std::string& error) {
  // Order matters: the copy is written, flushed and moved into place before the file is touched. A
  // failure after that point leaves the copy for finish_interrupted_replacement.
  std::string temporary;
  Handle file = create_beside(path, temporary);
  if (!file.valid()) {
    error = describe_error("cannot create a file beside '" + path + "'");
    return false;
  }
  const std::string copy = folder_of(path) + "\\" + detail::rewrite_copy_name(name_of(path));
  bool ok = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
  // The handle is closed even after a failed write, and a failed close also fails the step.
  ok = file.close() && ok;
  // MOVEFILE_REPLACE_EXISTING lets an older copy left by an earlier crash be overwritten.
  if (!ok || !MoveFileExW(wide(temporary).c_str(), wide(copy).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = describe_error("cannot keep a copy beside '" + path + "'");
    DeleteFileW(wide(temporary).c_str());
    return false;
  }
  // The copy is kept on purpose here; only a finished rewrite deletes it.
  if (!write_in_place(path, bytes, error)) {
    error += "; the next run on it finishes the rewrite from '" + copy + "'";
    return false;
  }
  DeleteFileW(wide(copy).c_str());
  return true;
}

// The hook is empty unless set_lock_pause_for_tests fills it. FileLock calls it between checking
// the file and taking the lock.
std::function<void(const std::string&)>& lock_pause() {
  static std::function<void(const std::string&)> pause;
  return pause;
}

}  // namespace

std::string program_data_folder() {
  // %APPDATA%, the roaming application data of the user; the environment lets tests steer it.
  wchar_t buffer[32768];
  // The return value is the number of characters copied, the size needed when the buffer is too
  // small, or 0 when the variable is unset. Only 1 to 32767 is taken; anything else falls back to
  // ".".
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", buffer, 32768);
  std::string base = length > 0 && length < 32768 ? utf8(std::wstring(buffer, length)) : std::string(".");
  while (base.size() > 1 && is_separator(base.back())) base.pop_back();
  return base + "\\" + kProgramName;
}

// Each prefix ending at a separator, and then the whole path, is created in turn; "C:\\a\\b" tries
// "C:\\a" and then "C:\\a\\b".
bool make_private_folder(const std::string& folder) {
  // A new folder takes its rights from its parent: under the user's profile that is the user's alone.
  for (std::size_t at = 0; at <= folder.size(); ++at) {
    if (at != folder.size() && !is_separator(folder[at])) continue;
    const std::string partial = folder.substr(0, at);
    // An empty prefix, from a leading separator, and a bare drive such as "C:" are skipped, since
    // neither can be created.
    if (partial.empty() || partial.back() == ':') continue;
    if (!CreateDirectoryW(wide(partial).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  // ERROR_ALREADY_EXISTS is also returned when a file holds the name, so the final check confirms
  // a folder is there.
  const DWORD attributes = GetFileAttributesW(wide(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Going through wide text keeps std::filesystem from reading the UTF-8 bytes in the system's
// narrow code page.
std::filesystem::path system_path(const std::string& path) { return std::filesystem::path(wide(path)); }

bool path_exists(const std::string& path) {
  // Any entry counts, links included. Every failed query, not just absence, reads as false.
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool replace_content(const std::string& path, std::string_view bytes, const ReplaceOptions& options,
                     std::string& error) {
  std::string target = path;
  if (options.links == LinkHandling::kReplaceTarget) {
    const std::optional<std::string> resolved = final_target(path, error);
    if (!resolved) return false;
    target = *resolved;
  }
  // With kKeepLink the path itself is examined, so a link at the path is replaced rather than its
  // target.
  const DWORD attributes = GetFileAttributesW(wide(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = failed(FileFault::kFolder, "'" + target + "' is a folder");
    return false;
  }
  // The file is opened with no access rights only to learn its hard-link count. If that open
  // fails, the file is simply replaced.
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    Handle old(CreateFileW(wide(target).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    // With other hard links, a rename would leave them holding the old content, so the same file
    // is rewritten instead.
    if (old.valid() && GetFileInformationByHandle(old.get(), &info) && info.nNumberOfLinks > 1) {
      old.close();
      return rewrite_in_place(target, bytes, error);
    }
  }

  std::string temporary;
  Handle file = create_beside(target, temporary);
  if (!file.valid()) {
    error = describe_error("cannot create a file beside '" + target + "'");
    return false;
  }
  bool ok = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
  // The temporary was opened with no sharing, so it must be closed before the move can open it.
  ok = file.close() && ok;
  // MOVEFILE_WRITE_THROUGH returns only once the move is flushed, so no separate folder sync
  // follows.
  if (!ok || !MoveFileExW(wide(temporary).c_str(), wide(target).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = describe_error("cannot replace '" + target + "'");
    DeleteFileW(wide(temporary).c_str());
    return false;
  }
  return true;
}

bool finish_interrupted_replacement(const std::string& path, std::string& error) {
  const std::string folder = folder_of(path);
  const std::string name = name_of(path);
  WIN32_FIND_DATAW found{};
  // The pattern narrows the listing to names that begin with a dot and the file's name;
  // detail::is_temporary_name decides each entry.
  const HANDLE search = FindFirstFileW(wide(folder + "\\." + name + ".*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string entry = utf8(found.cFileName);
      // Folders and reparse points are left alone even when the name matches. Deletion failures
      // are ignored.
      if (detail::is_temporary_name(entry, name) &&
          !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        DeleteFileW(wide(folder + "\\" + entry).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  const std::string copy = folder + "\\" + detail::rewrite_copy_name(name);
  // No copy means no rewrite was cut short; leftover temporaries held only unfinished new content
  // and are already gone.
  if (!path_exists(copy)) return true;
  std::string problem;
  // The limit here is 1 TiB. Links are not followed, so a link planted under the copy's name is
  // refused.
  const std::optional<std::string> bytes = read_regular_file(copy, std::size_t(1) << 40, false, problem);
  if (!bytes || !write_in_place(path, *bytes, problem)) {
    error = "cannot finish the rewrite of '" + path + "' that a crash cut short: " + problem;
    return false;
  }
  // The copy goes only after the rewrite succeeds, so any failure leaves it for the next run.
  DeleteFileW(wide(copy).c_str());
  return true;
}

std::optional<std::string> link_target(const std::string& path, std::string& error) {
  return final_target(path, error);
}

PathKind path_kind(const std::string& path) {
  // No access asked: enough to learn what the name is without reading or waiting on it.
  Handle file(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    const DWORD code = GetLastError();
    // Only not-found codes mean missing; access denied and every other failure give kOther.
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? PathKind::kMissing
                                                                        : PathKind::kOther;
  }
  // Character devices and pipes are told apart by the handle's type. Only disk files go on to the
  // folder test, which FILE_FLAG_BACKUP_SEMANTICS made possible by letting folders open.
  switch (GetFileType(file.get())) {
    case FILE_TYPE_CHAR:
      return PathKind::kDevice;
    case FILE_TYPE_PIPE:
      return PathKind::kPipe;
    case FILE_TYPE_DISK:
      break;
    default:
      return PathKind::kOther;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return PathKind::kOther;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit, bool follow_links,
                                             std::string& error) {
  error.clear();
  // Without follow_links, FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, whose reparse
  // attribute then fails the check below, so the link is refused rather than followed.
  Handle file(CreateFileW(wide(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          follow_links ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD code = GetLastError();
    // kMissing is set first. For other codes, describe_error overwrites it with the code's own
    // kind, so only a missing file ends with kMissing and an empty error.
    file_fault = FileFault::kMissing;
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
      error = describe_error("cannot read '" + path + "'", code);
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // A pipe or a device never reaches a read that could block.
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    error = failed(FileFault::kNotRegular, "'" + path + "' is not a regular file");
    return std::nullopt;
  }
  // Joins the two 32-bit halves; high 1 and low 0 give 4294967296 bytes.
  const unsigned long long size =
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > limit) {
    error = failed(FileFault::kTooLarge, "'" + path + "' is larger than " + std::to_string(limit) + " bytes");
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      error = describe_error("cannot read '" + path + "'");
      return std::nullopt;
    }
    if (got == 0) break;
    // The file may grow while we read it; the limit holds all the same.
    if (content.size() + got > limit) {
      error =
          failed(FileFault::kTooLarge, "'" + path + "' is larger than " + std::to_string(limit) + " bytes");
      return std::nullopt;
    }
    content.append(buffer, got);
  }
  return content;
}

// Windows keeps what is the user's alone by the profile folder's access lists, not by permission bits: what
// can be asked here is whether the path is a plain file.
std::string why_not_private(const std::string& path) {
  // A missing path gives the empty string, just as an acceptable one does. Reparse points are
  // tested first, so a folder junction reports as a link.
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "";
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "is a symbolic link";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is not a regular file";
  return "";
}

bool private_to_user(const std::string& path) {
  // True for any existing entry that is neither a reparse point nor a folder; no owner or access
  // list is consulted.
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

std::optional<std::string> set_aside(const std::string& path, const std::string& tag, std::string& error) {
  for (int number = 1; number <= 1000; ++number) {
    // Names are tried in order: for "notes.txt" with tag "bad", "notes.txt.bad", then
    // "notes.txt.bad-2", and so on up to "-1000".
    const std::string aside = path + "." + tag + (number == 1 ? "" : "-" + std::to_string(number));
    // Without MOVEFILE_REPLACE_EXISTING the move never lands on another file.
    if (MoveFileExW(wide(path).c_str(), wide(aside).c_str(), MOVEFILE_WRITE_THROUGH)) return aside;
    const DWORD code = GetLastError();
    // A taken name moves on to the next number; any other error stops the search.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) continue;
    error = describe_error("cannot set '" + path + "' aside", code);
    return std::nullopt;
  }
  error = failed(FileFault::kOther, "cannot set '" + path + "' aside: too many files set aside beside it");
  return std::nullopt;
}

// Passing an empty function switches the hook off again.
void set_lock_pause_for_tests(std::function<void(const std::string& path)> pause) {
  lock_pause() = std::move(pause);
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait, bool follow_links,
                   LockSpan span) {
  // Wine takes an exclusive lock as a write lock of the Unix file only where the handle may write: then a
  // Linux process sees it.
  Handle file(CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          follow_links ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    error_ = describe_error("cannot open '" + path + "'");
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    error_ = failed(FileFault::kNotRegular, "'" + path + "' is not a regular file");
    return;
  }
  // The test hook runs after the checks and before the first lock attempt.
  if (lock_pause()) lock_pause()(path);
  const auto give_up = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED at{};
    // By default the span starts at offset 0 with the largest length both halves allow; kMarker
    // locks one byte at detail::kLockMarkerOffset, split into its low and high 32 bits.
    DWORD low = MAXDWORD;
    DWORD high = MAXDWORD;
    if (span == LockSpan::kMarker) {
      at.Offset = static_cast<DWORD>(detail::kLockMarkerOffset & 0xFFFFFFFF);
      at.OffsetHigh = static_cast<DWORD>(detail::kLockMarkerOffset >> 32);
      low = 1;
      high = 0;
    }
    // LOCKFILE_FAIL_IMMEDIATELY keeps the call from blocking. ERROR_LOCK_VIOLATION means someone
    // else holds the range, so the lock is retried every 20 ms until wait runs out; a wait of 0
    // gives a single try.
    if (LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &at)) break;
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      error_ = describe_error("cannot lock '" + path + "'");
      return;
    }
    // The deadline runs on the steady clock, so changes to the system time neither shorten nor
    // stretch it.
    if (std::chrono::steady_clock::now() >= give_up) {
      state_ = State::kBusy;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  state_ = State::kLocked;
  // The handle is kept only on success; on every other return the Handle closes it.
  handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

FileLock::~FileLock() {
  // Closing the handle lets go of the lock.
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Reports the calling thread's last recorded fault; it is kNone only if nothing has failed on this
// thread.
FileFault last_file_fault() { return file_fault; }

}  // namespace lexomir::platform
