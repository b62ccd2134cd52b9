#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/folders/folders.h"

namespace lexomir::platform {
namespace {

bool owned_folder(const struct stat& info) { return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid(); }

// A folder of ours left with a wider mode (by hand, or by an older program) is narrowed, as Qt does with a
// runtime folder. Opened without following a link, so only the folder itself can be changed.
void narrow_if_ours(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && owned_folder(info) && (info.st_mode & 077) != 0) ::fchmod(fd, 0700);
  ::close(fd);
}

// As Qt's QDir::tempPath: TMPDIR when set, else /tmp, without a trailing slash.
std::string shared_temp_folder() {
  std::string folder = "/tmp";
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && tmpdir[0] != '\0') folder = tmpdir;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" as xdg-user-dirs writes it: a quoted value, $HOME only at its start,
// backslash escapes. Empty when the file does not name it the documents folder.
std::string documents_from_user_dirs(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  std::string found;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(kKey, 0) != 0) continue;
    const std::size_t end = line.rfind('"');
    if (end < kKey.size()) continue;
    std::string value;
    for (std::size_t i = kKey.size(); i < end; ++i) {
      if (line[i] == '\\' && i + 1 < end) ++i;
      value += line[i];
    }
    if (value.rfind("$HOME", 0) == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      continue;  // xdg-user-dirs writes only these two forms
    }
    found = value;  // the last one counts, as in a shell
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  // The home folder itself is what xdg-user-dirs writes for a folder the user turned off.
  return found == home ? std::string() : found;
}

}  // namespace

std::string documents_folder() {
  const char* home_variable = std::getenv("HOME");
  const std::string home = home_variable != nullptr ? home_variable : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string config_folder = config != nullptr && config[0] == '/' ? std::string(config)
                                    : home.empty()                        ? ""
                                                                          : home + "/.config";
  if (!config_folder.empty()) {
    const std::string named = documents_from_user_dirs(config_folder + "/user-dirs.dirs", home);
    if (is_folder(named)) return named;
  }
  if (home.empty()) return {};
  if (is_folder(home + "/Documents")) return home + "/Documents";
  return is_folder(home) ? home : std::string();
}

std::string program_folder() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  const std::string program(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = program.find_last_of('/');
  return slash == 0 ? "/" : program.substr(0, slash);
}

std::string user_temp_folder() {
  // The runtime folder is taken only when it is the user's alone, as Qt takes it; otherwise the shared
  // temporary folder is no place for a file that another user could put there first.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
    narrow_if_ours(runtime);
    if (is_private_folder(runtime)) return runtime;
  }
  return private_folder_in(shared_temp_folder());
}

std::string path_in(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool is_private_folder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && owned_folder(info) && (info.st_mode & 077) == 0;
}

std::string private_folder_in(const std::string& shared_dir) {
  const std::string name = "lexomir-" + std::to_string(::geteuid());
  const std::string fixed = path_in(shared_dir, name);
  if (::mkdir(fixed.c_str(), 0700) == 0 || errno == EEXIST) {
    narrow_if_ours(fixed);
    if (is_private_folder(fixed)) return fixed;
  }
  std::string unique = path_in(shared_dir, name + "-XXXXXX");
  if (::mkdtemp(unique.data()) != nullptr && is_private_folder(unique)) return unique;
  return {};
}

}  // namespace lexomir::platform
