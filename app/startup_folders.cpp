#include "app/startup_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lexomir::ui {
namespace {

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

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

}  // namespace

bool is_private_folder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && owned_folder(info) && (info.st_mode & 077) == 0;
}

std::string private_folder_in(const std::string& shared_dir) {
  const std::string name = "lexomir-" + std::to_string(::geteuid());
  const std::string fixed = join(shared_dir, name);
  if (::mkdir(fixed.c_str(), 0700) == 0 || errno == EEXIST) {
    narrow_if_ours(fixed);
    if (is_private_folder(fixed)) return fixed;
  }
  std::string unique = join(shared_dir, name + "-XXXXXX");
  if (::mkdtemp(unique.data()) != nullptr && is_private_folder(unique)) return unique;
  return {};
}

}  // namespace lexomir::ui
