/*
 * Reads byte resources out of the running program's own file. The engine is found by its own id
 * and each skin by a base id plus its number; each is read only when its function is called.
 */
#include "app_win32/carried_files.h"

#include <windows.h>

#include "app_win32/resource_ids.h"

namespace lexomir::win32 {
namespace {

std::string resource_bytes(int id) {
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
  if (!found) return {};
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  // A missing resource, or one that cannot be locked, comes back as an empty string.
  return bytes ? std::string(bytes, SizeofResource(program, found)) : std::string();
}

}  // namespace

ui::CarriedFiles carried_files() {
  return {
      [] { return resource_bytes(kEngineResource); },
      [](int skin) { return resource_bytes(kSkinResourceBase + skin); },
  };
}

}  // namespace lexomir::win32
