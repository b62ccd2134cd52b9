#include "platform/inet/cookie_file.h"

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files/files.h"
#include "platform/inet/cookie_store.h"

namespace lexomir::platform {
namespace {

constexpr std::string_view kHeader = "# Netscape HTTP Cookie File\n";
constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
// Far above what the limits let the store write, and small enough to read at every start.
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;
// Another process holds the lock only while it reads, merges and writes the file: a long wait means one that
// stopped while holding it, and this run goes on without the file rather than hang.
constexpr std::chrono::milliseconds kLockWait{10000};

using Outcome = CookieFileStatus::Outcome;
// The persistent cookies of the file by their keys.
using CookieLines = std::unordered_map<std::string, std::string>;

std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> out;
  for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
    out.push_back(line.substr(0, tab));
  out.push_back(line);
  return out;
}

bool is_flag(std::string_view s) { return s == "TRUE" || s == "FALSE"; }

bool is_number(std::string_view s) {
  if (s.empty() || s.size() > 19) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A cookie line as curl writes one: domain, tail match, path, secure, expiry, name, value.
bool well_formed(std::string_view line) {
  if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) line.remove_prefix(kHttpOnlyPrefix.size());
  const std::vector<std::string_view> field = split_tabs(line);
  return field.size() == 7 && !field[0].empty() && is_flag(field[1]) && !field[2].empty() &&
         field[2].front() == '/' && is_flag(field[3]) && is_number(field[4]) && !field[5].empty() &&
         line.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos;
}

long long now() { return static_cast<long long>(std::time(nullptr)); }

bool persistent(long long expires, long long at) { return expires != 0 && expires > at; }

// The live persistent cookies of a file's text, in its order (the oldest first); nothing when any line is
// damaged, since a file that is wrong in one line cannot be trusted in the others.
std::optional<std::vector<StoredCookie>> parse(std::string_view text) {
  std::vector<StoredCookie> out;
  const long long at = now();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const bool cookie = line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix;
    if (line.empty() || (!cookie && line.front() == '#')) continue;
    std::optional<StoredCookie> parsed = well_formed(line) ? cookie_of_line(line) : std::nullopt;
    if (!parsed) return std::nullopt;
    if (persistent(parsed->expires, at)) out.push_back(std::move(*parsed));
  }
  return out;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// problem: what went wrong; consequence: what follows from it for this run, when the problem does not say.
CookieFileStatus said(Outcome outcome, const std::string& problem, const std::string& consequence = "") {
  return {outcome, problem + consequence, problem};
}

std::string named(const std::string& path) { return "the cookie file '" + path + "'"; }

// What each process last read from or wrote to each file, so that a save can tell what changed on each side
// since. Saves of one process take turns here, as those of several processes do on the lock file.
struct FileState {
  std::mutex mutex;
  std::map<std::string, CookieLines> last_seen;
};

FileState& file_state() {
  static FileState* state = new FileState;  // a detached run may save while the process ends
  return *state;
}

CookieLines lines_by_key(const std::vector<StoredCookie>& cookies) {
  CookieLines out;
  for (const StoredCookie& cookie : cookies) out[cookie.key] = cookie.line;
  return out;
}

// The file as others left it, read under the lock: its cookies, or a status that ends the load or the save.
// A damaged file is set aside and reads as none.
struct FileRead {
  std::vector<StoredCookie> cookies;
  CookieFileStatus status;
  bool usable = true;
  std::optional<std::string> bytes;
};

FileRead read_locked(const std::string& path, const std::string& not_used) {
  FileRead read;
  std::string error;
  read.bytes = read_regular_file(path, kLargestFile, false, error);
  if (!read.bytes) {
    if (!error.empty()) {
      read.status = said(Outcome::kFailed, "cannot read " + named(path) + ": " + error, not_used);
      read.usable = false;
    }
    return read;
  }
  if (std::optional<std::vector<StoredCookie>> cookies = parse(*read.bytes)) {
    read.cookies = std::move(*cookies);
    return read;
  }
  read.bytes.reset();
  const std::optional<std::string> aside = set_aside(path, "damaged", error);
  if (!aside) {
    read.status = said(Outcome::kFailed, named(path) + " is damaged; " + error, not_used);
    read.usable = false;
    return read;
  }
  read.status = said(Outcome::kSetAside, named(path) + " was damaged and set aside as '" + *aside + "'");
  return read;
}

// The file may be neither read nor written: not the user's alone, or its lock not to be had.
std::optional<CookieFileStatus> refusal(const std::string& path, const std::string& not_used) {
  if (const std::string why = why_not_private(path); !why.empty())
    return said(Outcome::kNotUsed, named(path) + " " + why, not_used);
  return std::nullopt;
}

std::optional<CookieFileStatus> lock_refusal(const std::string& path, const FileLock& lock,
                                             const std::string& not_used) {
  if (lock.locked()) return std::nullopt;
  if (lock.state() == FileLock::State::kBusy)
    return said(Outcome::kFailed, named(path) + " stayed locked by another process", not_used);
  return said(Outcome::kFailed, "cannot lock " + named(path) + ": " + lock.error(), not_used);
}

// Brings the store to the merge of its cookies with the file's, as save_cookie_file describes.
void merge_into_store(const CookieLines& last_seen, const std::vector<StoredCookie>& theirs) {
  const std::vector<StoredCookie> ours = stored_cookies();
  std::unordered_map<std::string, const StoredCookie*> our_cookie;
  for (const StoredCookie& cookie : ours) our_cookie[cookie.key] = &cookie;
  const auto line_in = [](const CookieLines& lines, const std::string& key) -> std::optional<std::string> {
    const auto it = lines.find(key);
    return it == lines.end() ? std::nullopt : std::optional<std::string>(it->second);
  };

  std::unordered_set<std::string> theirs_seen;
  for (const StoredCookie& their : theirs) theirs_seen.insert(their.key);
  // Theirs in the file's order, so that those taken keep their order in the store; those past the limits
  // would go again at once, and are not taken (a file of many thousands would cost a look through the store
  // for each).
  for (const StoredCookie& their : within_cookie_limits(theirs)) {
    const auto it = our_cookie.find(their.key);
    const StoredCookie* our = it == our_cookie.end() ? nullptr : it->second;
    const std::optional<std::string> before = line_in(last_seen, their.key);
    const std::optional<std::string> our_line = our ? std::optional<std::string>(our->line) : std::nullopt;
    if (our_line == their.line) continue;
    const bool ours_changed = our_line != before;
    const bool theirs_changed = their.line != before;
    bool take_theirs = !ours_changed;
    if (ours_changed && theirs_changed) {
      // Deleted here, or set on both sides: a deletion stays, else the one that lasts longer.
      take_theirs = our != nullptr && their.expires > our->expires;
    }
    if (take_theirs) add_cookie_line(their.line);
  }
  // Ours that the file no longer holds: others deleted them when this process left them as it found them.
  for (const StoredCookie& our : ours) {
    if (theirs_seen.count(our.key) == 0 && line_in(last_seen, our.key) == our.line) remove_cookie(our);
  }
}

}  // namespace

std::string default_cookie_file() { return program_data_folder() + "/" + kCookieFileName; }

CookieFileStatus load_cookie_file(const std::string& path) {
  const std::string not_used = "; not used";
  FileState& state = file_state();
  std::lock_guard turn(state.mutex);
  state.last_seen.erase(path);
  if (!path_exists(folder_of(path))) return {};
  if (std::optional<CookieFileStatus> refused = refusal(path, not_used)) return *refused;
  const FileLock lock(path + ".lock", kLockWait, false);
  if (std::optional<CookieFileStatus> refused = lock_refusal(path, lock, not_used)) return *refused;

  FileRead read = read_locked(path, not_used);
  // Each cookie the store takes costs a look through those it holds: a file of many thousands is cut to the
  // limits first, so that a start takes time in step with the file's size.
  for (const StoredCookie& cookie : within_cookie_limits(read.cookies)) add_cookie_line(cookie.line);
  keep_cookie_limits();
  state.last_seen[path] = lines_by_key(read.cookies);
  return read.status;
}

CookieFileStatus save_cookie_file(const std::string& path) {
  const std::string not_saved = "; this run's cookies are not saved";
  FileState& state = file_state();
  std::lock_guard turn(state.mutex);
  const std::string folder = folder_of(path);
  if (!make_private_folder(folder))
    return said(Outcome::kFailed, "cannot make the folder '" + folder + "'", not_saved);
  if (std::optional<CookieFileStatus> refused = refusal(path, "; not used")) return *refused;
  const FileLock lock(path + ".lock", kLockWait, false);
  if (std::optional<CookieFileStatus> refused = lock_refusal(path, lock, not_saved)) return *refused;

  const FileRead read = read_locked(path, not_saved);
  if (!read.usable) return read.status;
  // What was set aside is nobody's deletion: this process's cookies all count as its own.
  if (read.status.outcome == Outcome::kSetAside) state.last_seen.erase(path);
  merge_into_store(state.last_seen[path], read.cookies);
  keep_cookie_limits();

  std::string text(kHeader);
  std::vector<StoredCookie> written;
  const long long at = now();
  for (StoredCookie& cookie : stored_cookies()) {
    if (!persistent(cookie.expires, at) || !well_formed(cookie.line)) continue;
    text += cookie.line + "\n";
    written.push_back(std::move(cookie));
  }
  // Most runs meet no new cookie: a file that already holds these bytes stays as it is, so that ending a
  // run costs no write and no wait for the disk.
  if (!(read.bytes && *read.bytes == text && private_to_user(path))) {
    std::string error;
    if (!replace_content(path, text, {LinkHandling::kReplaceLink, 0600}, error)) {
      state.last_seen[path] = lines_by_key(read.cookies);  // the file holds what others left
      return said(Outcome::kFailed, "cannot save the cookies: " + error);
    }
  }
  state.last_seen[path] = lines_by_key(written);
  return read.status;
}

PersistentCookies::PersistentCookies(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) loaded_ = load_cookie_file(path_);
}

PersistentCookies::~PersistentCookies() { save(); }

CookieFileStatus PersistentCookies::save() const {
  if (path_.empty()) return {};
  CookieFileStatus saved = save_cookie_file(path_);
  if (saved.problem == loaded_.problem) saved.message.clear();
  return saved;
}

}  // namespace lexomir::platform
