#include "platform/inet/cookie_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/files/files.h"
#include "platform/inet/cookie_store.h"

namespace lexomir::platform {
namespace {

constexpr std::string_view kHeader = "# Netscape HTTP Cookie File\n";
constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
// Far above what the limits let the store write, and small enough to read at every start.
constexpr std::streamoff kLargestFile = 16 * 1024 * 1024;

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

long long expiry_of(std::string_view line) { return std::atoll(std::string(split_tabs(line)[4]).c_str()); }

bool persistent(long long expires, long long now) { return expires != 0 && expires > now; }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool private_to_user(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0;
}

// The whole file, or nothing when it is missing, unreadable or larger than a cookie file can be.
std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kLargestFile) return std::nullopt;
  in.seekg(0);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) return std::nullopt;
  return std::move(bytes).str();
}

}  // namespace

std::string default_cookie_file() { return program_data_folder() + "/" + kCookieFileName; }

bool load_cookie_file(const std::string& path) {
  const std::optional<std::string> bytes = read_small_file(path);
  if (!bytes) return false;
  const std::string& text = *bytes;

  // Every line is checked before any is taken: a damaged file adds nothing.
  std::vector<std::string> keep;
  const long long now = static_cast<long long>(std::time(nullptr));
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const bool cookie = line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix;
    if (line.empty() || (!cookie && line.front() == '#')) continue;
    if (!well_formed(line)) return false;
    if (persistent(expiry_of(line), now)) keep.emplace_back(line);
  }
  for (const std::string& line : keep) add_cookie_line(line);
  keep_cookie_limits();
  return true;
}

bool save_cookie_file(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !make_private_folder(path.substr(0, slash))) return false;

  keep_cookie_limits();
  std::string text(kHeader);
  const long long now = static_cast<long long>(std::time(nullptr));
  for (const StoredCookie& cookie : stored_cookies()) {
    if (persistent(cookie.expires, now) && well_formed(cookie.line)) text += cookie.line + "\n";
  }

  // Most runs meet no new cookie: a file that already holds these bytes stays as it is, so that ending a
  // run costs no write and no wait for the disk.
  if (const std::optional<std::string> held = read_small_file(path);
      held && *held == text && private_to_user(path)) {
    return true;
  }

  // mkstemp makes the file 0600; the rename puts it in place whole or not at all.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  const bool written = fchmod(fd, 0600) == 0 && write_all(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

PersistentCookies::PersistentCookies(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) loaded_ = load_cookie_file(path_);
}

PersistentCookies::~PersistentCookies() { save(); }

bool PersistentCookies::save() const { return !path_.empty() && save_cookie_file(path_); }

}  // namespace lexomir::platform
