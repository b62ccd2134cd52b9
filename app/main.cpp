// The program's entry: everything it does lives in lexomir_app, so the tests can drive it.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/qt_translations.h"
#include "app/startup.h"
#include "lexomir/version.h"
#include "platform/files/files.h"
#include "platform/inet/cookie_file.h"
#include "window/method_runner.h"

int main(int argc, char* argv[]) {
  // Answered before Qt starts, so it works without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("lexomir %s\n%s", lexomir::kVersion, lexomir::kVersionNotice);
      return 0;
    }
  }
  std::optional<QApplication> application(std::in_place, argc, argv);
  // The data folder follows from this name, and the command-line tool finds the same one without Qt.
  QCoreApplication::setApplicationName(QString::fromUtf8(lexomir::platform::kProgramName));
  lexomir::ui::install_qt_translation(*application);
  lexomir::ui::StartupConfig config = lexomir::ui::config_from_system();
  lexomir::ui::read_batch_arguments(QCoreApplication::arguments(), config);
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  QDir::setCurrent(QString::fromStdString(config.folders.program_dir));
  const int code = lexomir::ui::run_program(config);
  // On X11 the application's end is where Qt hands what it put on the clipboard to a clipboard manager,
  // when one runs, so the copied result outlives the program; it must end on every path, the early one
  // below included. The window is gone by now, so a run still going no longer reaches any widget.
  application.reset();
  if (lexomir::ui::runs_under_way() > 0) {
    // A run still going would race the teardown of the libraries it is using; end as the closed window
    // asks, without tearing down.
    cookies.save();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
