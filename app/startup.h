#pragma once
// The program from its start to its exit code: the window, the skin engine and skin installed when the
// window has been created, the event loop. Folders and the fatal-error display are passed in, so tests can
// run it against temporary folders in-process.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "app/engine_loader.h"
#include "app/method_runner.h"
#include "segmentation/search_service.h"

namespace lexomir::ui {

inline constexpr int kStartupSkin = 23;

struct StartupFolders {
  std::string program_dir;  // the program's own folder, tried first for the engine
  std::string engine_dir;   // where the engine file is installed
  std::string temp_dir;     // as the system reports it: with or without a trailing separator, or empty
};

struct StartupConfig {
  StartupFolders folders;
  SearchService service;
  // Empty means the real methods against `service`.
  MethodSet methods;
  // Shows a fatal error and returns when the user has closed it. Empty means a message box.
  std::function<void(const QString&)> show_fatal;
  // lexomir --batch [FILE]: the batch window opens beside the main window, with FILE's titles when given.
  bool open_batch = false;
  QString batch_file;
};

// --batch [FILE] among the program's arguments (the program's name first, Qt's own options taken out).
void read_batch_arguments(const QStringList& arguments, StartupConfig& config);

// Linux places for the folders: the data folder and the runtime folder as Qt finds them (XDG_DATA_HOME and
// XDG_RUNTIME_DIR steer both). The program reads no environment variable of its own.
StartupConfig config_from_system();

std::string engine_file_path(const std::string& engine_dir);
std::string skin_file_path(const std::string& temp_dir);
std::vector<std::string> engine_candidates(const StartupFolders& folders);

// Writes the engine when nothing of that name is there yet; a failure is ignored.
void install_engine(const std::string& engine_dir);
// Writes skin `number` and applies it. Only a missing engine or entry is reported, as it is fatal.
EngineStatus install_skin(int number, const std::string& temp_dir, EngineLoader& engine);
EngineStatus on_window_created(const StartupFolders& folders, EngineLoader& engine);
QString fatal_message(EngineStatus status);

// Needs a QApplication. 0 after the window was closed, -1 after a fatal error.
int run_program(const StartupConfig& config);

}  // namespace lexomir::ui
