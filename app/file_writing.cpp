/*
 * Writes through the platform's replace_content, asking for kReplaceLink handling and permissions
 * 0644. The error text is dropped, and only success or failure is returned.
 */
#include "app/file_writing.h"

#include "platform/files/files.h"

namespace lexomir::ui {

bool path_exists(const std::string& path) { return platform::path_exists(path); }

bool replace_file(const std::string& path, const QByteArray& bytes) {
  platform::ReplaceOptions options;
  options.links = platform::LinkHandling::kReplaceLink;
  options.mode = 0644;
  std::string error;
  return platform::replace_content(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options, error);
}

}  // namespace lexomir::ui
