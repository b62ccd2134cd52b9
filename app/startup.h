#pragma once
// The Qt program from its start to its exit code, over the window core's start-up: the window, the skin
// engine and skin installed when the window has been created, the event loop. Folders and the fatal-error
// display are passed in, so tests can run it against temporary folders in-process.
#include <QString>
#include <QStringList>
#include <functional>

#include "segmentation/search_service.h"
#include "window/method_runner.h"
#include "window/startup.h"

namespace lexomir::ui {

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

// The folders as the system gives them (XDG_DATA_HOME and XDG_RUNTIME_DIR steer them). The program reads no
// environment variable of its own.
StartupConfig config_from_system();

// Needs a QApplication. 0 after the window was closed, -1 after a fatal error.
int run_program(const StartupConfig& config);

}  // namespace lexomir::ui
