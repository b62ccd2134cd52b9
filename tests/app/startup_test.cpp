// Start-up against temporary folders: what it writes where, what it leaves alone, which skin it applies
// and the exit code when the window closes.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app/carried_files.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "platform/files/files.h"
#include "platform/folders/folders.h"

using namespace lexomir;
using namespace lexomir::testing;

namespace {

QByteArray read_file(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const std::string& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString sheet_of(const QByteArray& skin) { return QString::fromUtf8(skin.mid(6)); }

QByteArray skin_bytes(int skin) { return QByteArray::fromStdString(ui::carried_files().skin(skin)); }
QByteArray engine_bytes() { return QByteArray::fromStdString(ui::carried_files().engine()); }

// Another user's id, for files this one must not trust. Only root can give a file away; elsewhere the cases
// that need it are skipped.
std::optional<uid_t> someone_else() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? std::optional<uid_t>(nobody->pw_uid) : std::nullopt;
}

bool give_away(const std::string& path) {
  const auto other = someone_else();
  return other && ::lchown(path.c_str(), *other, static_cast<gid_t>(-1)) == 0;
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Sets an environment variable for one test and puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ScopedEnvironment(const char* name, std::nullptr_t)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qunsetenv(name);
  }
  ~ScopedEnvironment() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

void close_all_windows_soon(int ms) {
  QTimer::singleShot(ms, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
  });
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // Files written by the tests must not come out writable by others under a lax umask.
  void initTestCase() { ::umask(022); }

  void init() {
    qApp->setStyleSheet({});
    program_ = std::make_unique<QTemporaryDir>();
    engine_ = std::make_unique<QTemporaryDir>();
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(program_->isValid() && engine_->isValid() && temp_->isValid());
    folders_ = {program_->path().toStdString(), engine_->path().toStdString(), temp_->path().toStdString()};
  }

  void carried_skins_are_skin_files() {
    for (int n = 1; n <= 25; ++n) {
      const QByteArray skin = skin_bytes(n);
      QVERIFY2(skin.startsWith(QByteArray(".SHE\0\3", 6)), qPrintable(QString::number(n)));
      QVERIFY(skin.size() > 100);
    }
    QVERIFY(
        engine_bytes().startsWith("\x7f"
                                  "ELF"));
  }

  void first_start_writes_the_engine_and_skin_23_and_applies_it() {
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    QCOMPARE(ui::on_window_created(folders_, ui::carried_files(), engine), ui::EngineStatus::ok);
    QCOMPARE(read_file(ui::engine_file_path(folders_.engine_dir)), engine_bytes());
    const QByteArray skin = read_file(ui::skin_file_path(folders_.temp_dir));
    QCOMPARE(skin, skin_bytes(23));
    QCOMPARE(engine.calls(), 1);
    QCOMPARE(engine.loaded_from(), ui::engine_file_path(folders_.engine_dir));
    QCOMPARE(qApp->styleSheet(), sheet_of(skin));
  }

  // Any content counts; a loadable engine with bytes after it shows that nothing was rewritten.
  void a_later_start_leaves_an_existing_engine_alone_and_writes_the_skin_again() {
    const std::string engine_path = ui::engine_file_path(folders_.engine_dir);
    const QByteArray existing = engine_bytes() + "left by an earlier start";
    QVERIFY(write_file(engine_path, existing));
    QVERIFY(write_file(ui::skin_file_path(folders_.temp_dir), "stale"));
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    QCOMPARE(ui::on_window_created(folders_, ui::carried_files(), engine), ui::EngineStatus::ok);
    QCOMPARE(read_file(engine_path), existing);
    QCOMPARE(read_file(ui::skin_file_path(folders_.temp_dir)), skin_bytes(23));
  }

  void skin_numbers_select_a_skin_or_none_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("written");
    QTest::newRow("0 stands for 25") << 0 << 25;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("25") << 25 << 25;
    QTest::newRow("26") << 26 << 0;
    QTest::newRow("-1") << -1 << 0;
  }
  void skin_numbers_select_a_skin_or_none() {
    QFETCH(int, number);
    QFETCH(int, written);
    ui::install_engine(folders_, ui::carried_files());
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    QCOMPARE(ui::install_skin(number, folders_.temp_dir, ui::carried_files(), engine), ui::EngineStatus::ok);
    const std::string path = ui::skin_file_path(folders_.temp_dir);
    if (written == 0) {
      QVERIFY(!QFile::exists(QString::fromStdString(path)));
      QCOMPARE(engine.calls(), 0);
      QCOMPARE(qApp->styleSheet(), QString());
    } else {
      QCOMPARE(read_file(path), skin_bytes(written));
      QCOMPARE(engine.calls(), 1);
      QCOMPARE(qApp->styleSheet(), sheet_of(skin_bytes(written)));
    }
  }

  void temporary_folder_gets_exactly_one_separator_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("without separator") << QString();
    QTest::newRow("with separator") << QStringLiteral("/");
  }
  void temporary_folder_gets_exactly_one_separator() {
    QFETCH(QString, suffix);
    const std::string reported = folders_.temp_dir + suffix.toStdString();
    QCOMPARE(ui::skin_file_path(reported), folders_.temp_dir + "/" + ui::kSkinFileName);
    ui::install_engine(folders_, ui::carried_files());
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    QCOMPARE(ui::install_skin(23, reported, ui::carried_files(), engine), ui::EngineStatus::ok);
    QCOMPARE(read_file(folders_.temp_dir + "/" + ui::kSkinFileName), skin_bytes(23));
  }

  // No temporary folder: the bare name, in the current directory (the program's folder at start-up).
  void no_temporary_folder_writes_into_the_current_directory() {
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(program_->path()));
    ui::install_engine(folders_, ui::carried_files());
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    const ui::EngineStatus status = ui::install_skin(23, "", ui::carried_files(), engine);
    QDir::setCurrent(previous);
    QCOMPARE(status, ui::EngineStatus::ok);
    QCOMPARE(read_file(program_->path().toStdString() + "/" + ui::kSkinFileName), skin_bytes(23));
  }

  // A link planted at the skin's path must not redirect the write.
  void a_symbolic_link_at_the_skin_path_is_replaced_not_followed() {
    QTemporaryDir elsewhere;
    const std::string victim = elsewhere.path().toStdString() + "/victim";
    QVERIFY(write_file(victim, "precious"));
    const std::string path = ui::skin_file_path(folders_.temp_dir);
    QCOMPARE(::symlink(victim.c_str(), path.c_str()), 0);
    ui::install_engine(folders_, ui::carried_files());
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    QCOMPARE(ui::install_skin(23, folders_.temp_dir, ui::carried_files(), engine), ui::EngineStatus::ok);
    QCOMPARE(read_file(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo(QString::fromStdString(path)).isSymLink());
    QCOMPARE(read_file(path), skin_bytes(23));
  }

  // Whatever else stands at the skin's path (a link, a pipe, something huge) is no skin: the engine
  // leaves the application as it was and returns at once.
  void the_engine_reads_only_a_plain_skin_file() {
    ui::install_engine(folders_, ui::carried_files());
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    const std::string real = temp_->path().toStdString() + "/real.she";
    QVERIFY(write_file(real, skin_bytes(23)));
    const std::string link = temp_->path().toStdString() + "/link.she";
    QCOMPARE(::symlink(real.c_str(), link.c_str()), 0);
    const std::string pipe = temp_->path().toStdString() + "/pipe.she";
    QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = temp_->path().toStdString() + "/huge.she";
    QVERIFY(write_file(huge, skin_bytes(23) + QByteArray(5 * 1024 * 1024, ' ')));
    for (const std::string& path : {link, pipe, huge}) {
      QCOMPARE(engine.attach(path, ""), ui::EngineStatus::ok);
      QVERIFY2(qApp->styleSheet().isEmpty(), path.c_str());
    }
    QCOMPARE(engine.attach(real, ""), ui::EngineStatus::ok);
    QCOMPARE(qApp->styleSheet(), sheet_of(skin_bytes(23)));
  }

  // A skin that is not the user's alone could say anything ("PAY HERE" on every button): it is not read.
  void the_engine_reads_only_a_skin_file_of_the_users_own_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("writable by the group") << QStringLiteral("chmod 0664");
    QTest::newRow("writable by others") << QStringLiteral("chmod 0646");
    QTest::newRow("owned by someone else") << QStringLiteral("chown nobody");
  }
  void the_engine_reads_only_a_skin_file_of_the_users_own() {
    QFETCH(QString, change);
    ui::install_engine(folders_, ui::carried_files());
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    const std::string path = ui::skin_file_path(folders_.temp_dir);
    QVERIFY(write_file(path, skin_bytes(23)));
    if (change == "chown nobody") {
      if (!give_away(path)) QSKIP("only root can give a file to another user");
    } else {
      QCOMPARE(::chmod(path.c_str(), change.endsWith("0664") ? 0664 : 0646), 0);
    }
    QCOMPARE(engine.attach(path, ""), ui::EngineStatus::ok);
    QCOMPARE(engine.calls(), 1);
    QCOMPARE(qApp->styleSheet(), QString());
  }

  // Whatever already holds the name in the shared folder, the folder handed back is this user's alone.
  void a_private_folder_of_our_own_in_the_shared_folder_data() {
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("fixed_name");
    QTest::newRow("nothing there") << QString() << true;
    QTest::newRow("our own folder, open to others") << QStringLiteral("folder 0755") << true;
    QTest::newRow("a link to a folder of ours") << QStringLiteral("link") << false;
    QTest::newRow("a plain file") << QStringLiteral("file") << false;
    QTest::newRow("another user's folder") << QStringLiteral("foreign folder") << false;
  }
  void a_private_folder_of_our_own_in_the_shared_folder() {
    QFETCH(QString, planted);
    QFETCH(bool, fixed_name);
    const std::string shared = temp_->path().toStdString();
    const std::string fixed = shared + "/lexomir-" + std::to_string(::geteuid());
    const std::string elsewhere = engine_->path().toStdString();
    if (planted == "folder 0755") {
      QCOMPARE(::mkdir(fixed.c_str(), 0755), 0);
    } else if (planted == "link") {
      QCOMPARE(::symlink(elsewhere.c_str(), fixed.c_str()), 0);
    } else if (planted == "file") {
      QVERIFY(write_file(fixed, "planted"));
    } else if (planted == "foreign folder") {
      QCOMPARE(::mkdir(fixed.c_str(), 0700), 0);
      if (!give_away(fixed)) QSKIP("only root can give a folder to another user");
    }
    const mode_t elsewhere_mode = mode_of(elsewhere);

    const std::string folder = platform::private_folder_in(shared);
    QVERIFY(!folder.empty());
    QCOMPARE(folder == fixed, fixed_name);
    QVERIFY(folder.rfind(fixed, 0) == 0);
    QVERIFY(platform::is_private_folder(folder));
    QCOMPARE(mode_of(folder), mode_t{0700});
    QCOMPARE(mode_of(elsewhere), elsewhere_mode);                         // a link's target is not narrowed
    QCOMPARE(platform::private_folder_in(shared) == folder, fixed_name);  // the fixed name is found again
  }

  // The planted skin: no runtime folder, the runtime folder's usual name held by another user, and their
  // skin in the shared folder. The program writes and applies its own skin in a folder of its own.
  void without_a_runtime_folder_a_planted_skin_is_not_applied() {
    const std::string shared = temp_->path().toStdString();
    const passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    const std::string runtime = shared + "/runtime-" + user->pw_name;
    const std::string planted_skin = shared + "/" + ui::kSkinFileName;
    QVERIFY(
        write_file(planted_skin, QByteArray(".SHE\0\3", 6) + "QPushButton { qproperty-text: 'PAY HERE'; }"));
    if (someone_else()) {
      // As another user would leave them: a runtime folder Qt refuses, a skin this user cannot replace.
      QCOMPARE(::mkdir(runtime.c_str(), 0700), 0);
      QVERIFY(give_away(runtime) && give_away(planted_skin));
      QCOMPARE(::chmod(shared.c_str(), 01777), 0);
    } else {
      QVERIFY(write_file(runtime, "not a folder"));  // Qt refuses it all the same
    }
    ui::StartupConfig config;
    {
      const ScopedEnvironment no_runtime("XDG_RUNTIME_DIR", nullptr);
      const ScopedEnvironment tmpdir("TMPDIR", QByteArray::fromStdString(shared));
      config = ui::config_from_system();
    }
    const std::string own = shared + "/lexomir-" + std::to_string(::geteuid());
    QCOMPARE(config.folders.temp_dir, own);
    QVERIFY(platform::is_private_folder(own));

    config.folders.program_dir = folders_.program_dir;
    config.folders.engine_dir = folders_.engine_dir;
    ui::EngineLoader engine(ui::engine_candidates(config.folders));
    QCOMPARE(ui::on_window_created(config.folders, ui::carried_files(), engine), ui::EngineStatus::ok);
    QCOMPARE(read_file(ui::skin_file_path(own)), skin_bytes(23));
    QCOMPARE(qApp->styleSheet(), sheet_of(skin_bytes(23)));
    // And had it been asked to, the engine would not have read the planted one either.
    if (someone_else()) {
      qApp->setStyleSheet({});
      QCOMPARE(engine.attach(planted_skin, ""), ui::EngineStatus::ok);
      QCOMPARE(qApp->styleSheet(), QString());
    }
  }

  // The skin dresses the boxes but keeps a selection out of sight in a box without the focus: a text box
  // draws its selection in the inactive colours while it has not the focus, and those stay white.
  void a_skinned_box_without_focus_shows_no_selection() {
    ui::MainWindow window(ui::MethodSet{});
    ui::install_engine(folders_, ui::carried_files());
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    QCOMPARE(ui::install_skin(23, folders_.temp_dir, ui::carried_files(), engine), ui::EngineStatus::ok);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char* name : {ui::kQuestionBox, ui::kResultBox}) {
      auto* box = control<QWidget>(&window, name);
      QVERIFY(box);
      QCOMPARE(box->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::white));
      QVERIFY(box->palette().color(QPalette::Active, QPalette::Highlight) != QColor(Qt::white));
    }
  }

  // Also a dangling link counts as an existing engine file, so nothing is written through it.
  void a_link_at_the_engine_path_is_left_alone() {
    const std::string target = engine_->path().toStdString() + "/elsewhere.dll";
    const std::string path = ui::engine_file_path(folders_.engine_dir);
    QCOMPARE(::symlink(target.c_str(), path.c_str()), 0);
    ui::install_engine(folders_, ui::carried_files());
    QVERIFY(!QFile::exists(QString::fromStdString(target)));
  }

  void an_engine_in_the_program_folder_comes_first() {
    const std::string in_program = ui::engine_file_path(folders_.program_dir);
    QVERIFY(write_file(in_program, engine_bytes()));
    ui::EngineLoader engine(ui::engine_candidates(folders_));
    QCOMPARE(ui::on_window_created(folders_, ui::carried_files(), engine), ui::EngineStatus::ok);
    QCOMPARE(engine.loaded_from(), in_program);
  }

  void closing_the_window_ends_with_exit_code_0() {
    ui::StartupConfig config;
    config.folders = folders_;
    MethodCounter counter;
    config.methods = counter.methods();
    close_all_windows_soon(100);
    QCOMPARE(ui::run_program(config), 0);
    QCOMPARE(qApp->styleSheet(), sheet_of(skin_bytes(23)));
  }

  void closing_during_a_run_ends_with_exit_code_0() {
    ui::StartupConfig config;
    config.folders = folders_;
    std::atomic<int> appended{0};
    auto run = [&](WindowOperations& window) {
      window.set_button_enabled(false);
      // Goes on until the window is gone and reads come back empty.
      do {
        window.append_result_text("a");
        ++appended;
      } while (!window.read_result_text().empty());
    };
    config.methods = {run, run};
    bool clicked = false;
    bool running_at_close = false;
    // Closes once the run has appended, however long a busy machine takes to get it going (or, so that the
    // test ends, after a generous bound).
    QTimer closer;
    QElapsedTimer waiting;
    waiting.start();
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (!clicked) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          if (auto* button = control<QPushButton>(widget, ui::kOneClickButton);
              button && button->isVisible()) {
            button->click();
            clicked = true;
          }
        }
      }
      if (appended == 0 && waiting.elapsed() < 30000) return;
      closer.stop();
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* button = control<QPushButton>(widget, ui::kOneClickButton)) {
          running_at_close = !button->isEnabled() && ui::runs_under_way() == 1;
        }
        widget->close();
      }
    });
    closer.start();
    QCOMPARE(ui::run_program(config), 0);
    QVERIFY(running_at_close);
    QVERIFY(appended > 0);
    QTRY_COMPARE(ui::runs_under_way(), 0);
  }

  // The program reads no variable of its own: tests steer it through what the platform reads.
  void folders_follow_the_xdg_variables_and_no_variable_of_its_own() {
    QTemporaryDir data;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved_data = qgetenv("XDG_DATA_HOME");
    const QByteArray saved_runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    for (const char* name : {"LEXOMIR_ENGINE_DIR", "LEXOMIR_TEMP_DIR", "LEXOMIR_SEARCH_HOST"})
      qputenv(name, "/nowhere");
    const ui::StartupConfig config = ui::config_from_system();
    for (const char* name : {"LEXOMIR_ENGINE_DIR", "LEXOMIR_TEMP_DIR", "LEXOMIR_SEARCH_HOST"})
      qunsetenv(name);
    qputenv("XDG_DATA_HOME", saved_data);
    qputenv("XDG_RUNTIME_DIR", saved_runtime);
    QCOMPARE(QDir::cleanPath(QString::fromStdString(config.folders.engine_dir)),
             QDir::cleanPath(data.path() + "/" + QString::fromUtf8(platform::kProgramName)));
    QCOMPARE(QDir::cleanPath(QString::fromStdString(config.folders.temp_dir)),
             QDir::cleanPath(runtime.path()));
    QCOMPARE(config.service.host, Text(kDefaultSearchHost));
  }

 private:
  std::unique_ptr<QTemporaryDir> program_;
  std::unique_ptr<QTemporaryDir> engine_;
  std::unique_ptr<QTemporaryDir> temp_;
  ui::StartupFolders folders_;
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
