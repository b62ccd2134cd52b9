#include "app/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "app/batch_window.h"
#include "app/carried_files.h"
#include "app/main_window.h"
#include "platform/files/files.h"
#include "platform/inet/cookie_file.h"
#include "text/process_events.h"
#include "window/captions.h"

namespace lexomir::ui {
namespace {

void process_this_threads_events() { QCoreApplication::processEvents(); }

void save_cookies() { platform::save_cookie_file(platform::default_cookie_file()); }

}  // namespace

StartupConfig config_from_system() {
  StartupConfig config;
  config.folders = folders_from_system();
  // The batch window keeps its batch there, whether or not the engine has to be written there.
  if (!config.folders.engine_dir.empty()) platform::make_private_folder(config.folders.engine_dir);
  return config;
}

void read_batch_arguments(const QStringList& arguments, StartupConfig& config) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] != QStringLiteral("--batch")) continue;
    config.open_batch = true;
    if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'))) {
      config.batch_file = arguments[i + 1];
    }
  }
}

int run_program(const StartupConfig& config) {
  set_process_events_hook(&process_this_threads_events);
  std::optional<MainWindow> window;
  // One batch window at a time; the link brings it forward when it is open already.
  QPointer<BatchWindow> batch;
  auto open_batch = [&config, &batch, &window]() -> BatchWindow* {
    if (!batch) {
      batch = new BatchWindow({config.service.host, config.folders.engine_dir});
      batch->setAttribute(Qt::WA_DeleteOnClose);
      // Centred where the main window is, as much of it on the screen as fits.
      if (const QScreen* screen = window->screen()) {
        const QRect free = screen->availableGeometry();
        batch->resize(batch->size().boundedTo(free.size()));
        QRect placed(QPoint(), batch->size());
        placed.moveCenter(window->frameGeometry().center());
        batch->move(
            std::clamp(placed.left(), free.left(), std::max(free.left(), free.right() - placed.width())),
            std::clamp(placed.top(), free.top(), std::max(free.top(), free.bottom() - placed.height())));
      }
    }
    batch->show();
    batch->raise();
    batch->activateWindow();
    return batch;
  };

  ProgramSteps steps;
  steps.create_window = [&] {
    window.emplace(config.methods.keyword || config.methods.highlight
                       ? config.methods
                       : real_methods(config.service, save_cookies));
    return true;
  };
  steps.show_fatal = [&config](const std::string& message) {
    if (config.show_fatal) {
      config.show_fatal(QString::fromStdString(message));
    } else {
      QMessageBox::critical(nullptr, QString::fromUtf8(kWindowCaption), QString::fromStdString(message));
    }
  };
  steps.run = [&] {
    window->set_batch_opener([open_batch] { open_batch(); });
    // Closing the program mid-batch asks as closing the batch window does; the batch is kept either way.
    window->set_close_guard([&batch] { return !batch || batch->close(); });
    window->show();
    if (config.open_batch) {
      BatchWindow* opened = open_batch();
      if (!config.batch_file.isEmpty()) opened->import_file(config.batch_file);
    }
    QApplication::exec();
    delete batch.data();
  };
  return run_startup(config.folders, carried_files(), steps);
}

}  // namespace lexomir::ui
