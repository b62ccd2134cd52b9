/*
 * Finds, installs and loads the skin engine, and writes one carried skin for it to apply.
 * folders_from_system gathers the program, data and temporary folders. install_engine copies the
 * engine's resource bytes into the data folder only when no engine lies beside the program and
 * none is already there. install_skin writes a skin to the temporary folder and hands its ANSI
 * path to SkinEngine::attach, which loads the library once, trying the program folder and then the
 * data folder, and keeps its entry point.
 */
#include "app_win32/startup.h"

#include "app_win32/resource_ids.h"
#include "app_win32/wide_text.h"
#include "platform/files/files.h"

namespace lexomir::win32 {
namespace {

std::string utf8_of(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The first call, with no output buffer, returns the byte count that the second call then fills.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::string ansi_of(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The engine's entry takes a narrow path, so the path goes through the ANSI code page, where
  // characters outside it are replaced.
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring with_backslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

std::wstring engine_path(const std::wstring& folder) {
  return with_backslash(folder) + from_utf8(kEngineFileName);
}

std::string resource_bytes(int id) {
  HMODULE program = GetModuleHandleW(nullptr);
  // Type 10 is RT_RCDATA, so resources are read as raw bytes.
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
  if (!found) return {};
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  return bytes ? std::string(bytes, SizeofResource(program, found)) : std::string();
}

bool file_exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

StartupFolders folders_from_system() {
  StartupFolders folders;
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // A length of MAX_PATH means the name was cut short, so the program path is dropped and
  // program_dir ends up empty, which later steps skip.
  std::wstring program(buffer, length < MAX_PATH ? length : 0);
  folders.program_dir =
      program.substr(0, program.find_last_of(L'\\') == std::wstring::npos ? 0 : program.find_last_of(L'\\'));
  folders.engine_dir = from_utf8(platform::program_data_folder());
  const DWORD temp = GetTempPathW(MAX_PATH, buffer);
  // A result of MAX_PATH or more means the buffer was too small; temp_dir then stays empty.
  folders.temp_dir =
      with_backslash(temp > 0 && temp < MAX_PATH ? std::wstring(buffer, temp) : std::wstring());
  return folders;
}

std::string engine_bytes() { return resource_bytes(kEngineResource); }

std::string skin_bytes(int number) {
  // For example, 0 picks skin 25, 23 picks resource 223, and 26 yields no bytes.
  if (number == 0) number = 25;
  if (number < 1 || number > 25) return {};
  return resource_bytes(kSkinResourceBase + number);
}

EngineStatus SkinEngine::attach(const std::string& skin_path_ansi) {
  // Once the entry is known, later calls only apply the new skin.
  if (!entry_) {
    if (!library_) {
      for (const std::wstring& folder : {folders_.program_dir, folders_.engine_dir}) {
        if (folder.empty()) continue;
        const std::wstring path = engine_path(folder);
        // Full paths only: the system's own search would also look in the current folder and on PATH.
        library_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (library_) {
          loaded_from_ = path;
          break;
        }
      }
    }
    // library_ stays null, so the next call searches both folders again.
    if (!library_) return EngineStatus::not_found;
    entry_ = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library_, "SkinH_AttachEx")));
    if (!entry_) return EngineStatus::no_entry;
  }
  entry_(skin_path_ansi.c_str(), "");
  return EngineStatus::ok;
}

void install_engine(const StartupFolders& folders) {
  if (!folders.program_dir.empty() && file_exists(engine_path(folders.program_dir))) return;
  if (folders.engine_dir.empty()) return;
  const std::wstring path = engine_path(folders.engine_dir);
  if (file_exists(path)) return;
  const std::string bytes = engine_bytes();
  // With no bytes or no folder, nothing is written, and attach later reports not_found.
  if (bytes.empty() || !platform::make_private_folder(utf8_of(folders.engine_dir))) return;
  std::string error;
  platform::replace_content(utf8_of(path), bytes, {}, error);
}

EngineStatus install_skin(int number, const StartupFolders& folders, SkinEngine& engine) {
  const std::string skin = skin_bytes(number);
  if (skin.empty()) return EngineStatus::ok;
  const std::wstring path = folders.temp_dir + from_utf8(kSkinFileName);
  std::string error;
  platform::replace_content(utf8_of(path), skin, {}, error);
  return engine.attach(ansi_of(path));
}

}  // namespace lexomir::win32
