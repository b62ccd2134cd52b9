// The window program and lexomir-cli share the cookie file, so the folder that the tool works out without
// Qt must be the one Qt gives the window.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include "platform/files/files.h"
#include "platform/inet/cookie_file.h"

// Sets XDG_DATA_HOME for each row, asks both Qt and program_data_folder for the data folder, and
// requires the same path.
class DataFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // AppDataLocation includes the application name, so it has to be the same program name the
    // tool uses.
    QCoreApplication::setApplicationName(QString::fromUtf8(lexomir::platform::kProgramName));
  }

  void tool_and_window_agree_on_the_data_folder_data() {
    QTest::addColumn<QByteArray>("data_home");
    QTest::newRow("XDG_DATA_HOME set") << QByteArray("/tmp/lexomir-xdg-data");
    QTest::newRow("XDG_DATA_HOME with a trailing slash") << QByteArray("/tmp/lexomir-xdg-data/");
    QTest::newRow("XDG_DATA_HOME relative") << QByteArray("relative/data");
    QTest::newRow("XDG_DATA_HOME unset") << QByteArray();
  }
  void tool_and_window_agree_on_the_data_folder() {
    QFETCH(QByteArray, data_home);
    // XDG_DATA_HOME is restored before QCOMPARE, because a failing compare returns early and would
    // leave the row's value for later rows.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    if (data_home.isEmpty()) {
      qunsetenv("XDG_DATA_HOME");
    } else {
      qputenv("XDG_DATA_HOME", data_home);
    }
    const QString qt_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString tool_folder = QString::fromLocal8Bit(lexomir::platform::program_data_folder().c_str());
    qputenv("XDG_DATA_HOME", saved);
    // cleanPath drops trailing or doubled separators, so the trailing-slash row passes when only
    // the spelling differs.
    QCOMPARE(QDir::cleanPath(tool_folder), QDir::cleanPath(qt_folder));
  }
};

QTEST_GUILESS_MAIN(DataFolderTest)
#include "data_folder_test.moc"
