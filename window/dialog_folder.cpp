#include "window/dialog_folder.h"

#include "platform/files/files.h"
#include "platform/folders/folders.h"

namespace lexomir::ui {
namespace {

// A path is a line of text at most this long; a file holding more is none of ours.
constexpr std::size_t kLongestRemembered = 32u << 10;

}  // namespace

DialogFolder::DialogFolder(std::string data_folder, std::string documents)
    : data_folder_(std::move(data_folder)), documents_(std::move(documents)) {}

std::string DialogFolder::memory_file() const {
  return data_folder_.empty() ? std::string() : platform::path_in(data_folder_, "dialog-folder");
}

std::string DialogFolder::start() const {
  if (!data_folder_.empty()) {
    std::string error;
    const std::optional<std::string> last =
        platform::read_regular_file(memory_file(), kLongestRemembered, false, error);
    // A folder removed or unplugged since (a USB stick) is no place to start.
    if (last && !last->empty() && last->find('\0') == std::string::npos &&
        platform::path_kind(*last) == platform::PathKind::kFolder) {
      return *last;
    }
  }
  return documents_;
}

std::string DialogFolder::suggested(const std::string& name) const {
  return platform::path_in(start(), name);
}

void DialogFolder::went_to(const std::string& file) {
  const std::string folder = folder_of_file(file);
  if (folder.empty() || data_folder_.empty()) return;
  // Remembering is a convenience: a data folder that cannot be written costs only the next dialog's start.
  std::string error;
  if (!platform::make_private_folder(data_folder_)) return;
  platform::replace_content(memory_file(), folder, {platform::LinkHandling::kReplaceLink, std::nullopt},
                            error);
}

std::string folder_of_file(const std::string& file) {
  const std::size_t separator = file.find_last_of("/\\");
  if (separator == std::string::npos) return {};
  if (separator == 0) return file.substr(0, 1);                    // "/name"
  if (separator == 2 && file[1] == ':') return file.substr(0, 3);  // "C:\name"
  return file.substr(0, separator);
}

}  // namespace lexomir::ui
