#pragma once
// What the window program does once its window exists: the skin engine found beside the program (or
// written into the data folder and loaded from there), one of the carried skins written to the user's
// temporary folder, and the engine asked to apply it. Without an engine the window stays undressed.
#include <windows.h>

#include <string>

namespace lexomir::win32 {

inline constexpr int kStartupSkin = 23;
inline constexpr char kEngineFileName[] = "jedata.dll";
inline constexpr char kSkinFileName[] = "{df6546sd4fwer}.she";

struct StartupFolders {
  std::wstring program_dir;  // tried first for the engine
  std::wstring engine_dir;   // where the engine is written when it is not beside the program
  std::wstring temp_dir;     // with its trailing backslash, or empty
};

StartupFolders folders_from_system();

// The carried bytes: the engine, and skins 1 to 25 (0 stands for 25); empty for any other number.
std::string engine_bytes();
std::string skin_bytes(int number);

enum class EngineStatus { ok, not_found, no_entry };

// Loads the engine on the first call and keeps it for the rest of the process.
class SkinEngine {
 public:
  explicit SkinEngine(StartupFolders folders) : folders_(std::move(folders)) {}
  EngineStatus attach(const std::string& skin_path_ansi);
  const std::wstring& loaded_from() const { return loaded_from_; }

 private:
  using Entry = int(__stdcall*)(const char*, const char*);
  StartupFolders folders_;
  HMODULE library_ = nullptr;
  Entry entry_ = nullptr;
  std::wstring loaded_from_;
};

// Writes the engine into engine_dir unless it lies beside the program or something of that name is there.
void install_engine(const StartupFolders& folders);
// Writes skin n to the temporary folder, never through a link planted there, and applies it.
EngineStatus install_skin(int number, const StartupFolders& folders, SkinEngine& engine);

}  // namespace lexomir::win32
