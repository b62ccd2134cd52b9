#pragma once
// The window program from its start to its exit code, the same on every build: the main window created, the
// skin engine found beside the program or else written into the data folder, one carried skin written to the
// user's temporary folder and applied, and an engine that cannot be loaded or lacks its entry a fatal error.
// The view brings what only it can do (make its window, show a message, run its event loop) and the bytes
// it carries; folders are passed in, so tests run it against temporary ones.
#include <functional>
#include <string>
#include <vector>

#include "window/engine_loader.h"

namespace lexomir::ui {

inline constexpr int kStartupSkin = 23;
inline constexpr int kSkinCount = 25;
inline constexpr char kEngineFileName[] = "jedata.dll";
inline constexpr char kSkinFileName[] = "{df6546sd4fwer}.she";

// UTF-8 paths.
struct StartupFolders {
  std::string program_dir;  // the program's own folder, tried first for the engine
  std::string engine_dir;   // the data folder: where the engine is written when it is not beside the program
  std::string temp_dir;     // as the system reports it: with or without a trailing separator, or empty
};

// The program's folder, its data folder and the user's private temporary folder.
StartupFolders folders_from_system();

// The engine and the skins that the program carries inside itself, byte for byte.
struct CarriedFiles {
  std::function<std::string()> engine;
  // Skins 1 to kSkinCount.
  std::function<std::string(int skin)> skin;
};

// The skin a skin number selects (0 stands for 25), or 0 when it selects none.
int selected_skin(int number);

std::string engine_file_path(const std::string& folder);
std::string skin_file_path(const std::string& temp_dir);
// Beside the program, through the system's search, in the data folder.
std::vector<std::string> engine_candidates(const StartupFolders& folders);

// Writes the engine into the data folder unless it lies beside the program or something of that name (a
// dangling link too) is in the data folder already; a failure is ignored.
void install_engine(const StartupFolders& folders, const CarriedFiles& carried);
// Writes skin `number`, never through a link planted at its path, and applies it. Only a missing engine or
// entry is reported, as it is fatal.
EngineStatus install_skin(int number, const std::string& temp_dir, const CarriedFiles& carried,
                          EngineLoader& engine);
EngineStatus on_window_created(const StartupFolders& folders, const CarriedFiles& carried,
                               EngineLoader& engine);
// Names the library file "jedata.dll" and its entry SkinH_AttachEx. UTF-8.
std::string fatal_message(EngineStatus status);
inline constexpr char kNoWindowMessage[] = "The main window could not be created.";

// What only the view can do.
struct ProgramSteps {
  // Makes the main window, not shown yet; false when it could not be made.
  std::function<bool()> create_window;
  // Shows a fatal error (UTF-8) and returns when the user has closed it.
  std::function<void(const std::string&)> show_fatal;
  // Shows the window and runs the event loop until no window of the program is left.
  std::function<void()> run;
};

// 0 after the window was closed, -1 after a fatal error.
int run_startup(const StartupFolders& folders, const CarriedFiles& carried, const ProgramSteps& steps);

}  // namespace lexomir::ui
