#pragma once
// Loading a shared library and finding an entry in it, as the window program loads its skin engine. A
// library once loaded stays loaded for the rest of the process: what it attached to the program (a style,
// window hooks) must outlive whoever loaded it, so there is deliberately no unloading.
#include <string>

namespace lexomir::platform {

class Library {
 public:
  // `path` is UTF-8. A path with a folder loads that very file and nothing else; a bare file name goes
  // through the system's own search for libraries (on Windows the system folder only, never the current
  // folder or PATH). Not loaded() when nothing loadable was found.
  static Library load(const std::string& path);

  bool loaded() const { return handle_ != nullptr; }
  // The entry of that name, or nullptr.
  void* entry(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// The two 8-bit texts a loaded library is called with are in the system's ANSI code page: a UTF-8 path as
// such a library reads it.
std::string ansi_path(const std::string& utf8_path);

}  // namespace lexomir::platform
