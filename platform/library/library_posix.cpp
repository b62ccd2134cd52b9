#include <dlfcn.h>

#include "platform/library/library.h"

namespace lexomir::platform {

// dlopen of a bare name searches neither the current folder nor the program's: only the system's places.
Library Library::load(const std::string& path) {
  Library library;
  library.handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return library;
}

void* Library::entry(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

// The file system takes the bytes of a path as they are.
std::string ansi_path(const std::string& utf8_path) { return utf8_path; }

}  // namespace lexomir::platform
