// Placement at start on a small scaled screen: with QT_SCALE_FACTOR=2 a 1280x800 screen offers 640x400, less
// than the window's fixed 368x544, and the window must not be centred partly off the top.
#include <QApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#include "app/main_window.h"

using namespace lexomir;

class PlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void window_stays_inside_a_small_scaled_screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->geometry().size(), QSize(640, 400));
    ui::MainWindow window(ui::MethodSet{});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    const QRect available = screen->availableGeometry();
    QCOMPARE(frame.size(), QSize(ui::kOuterWidth, ui::kOuterHeight));  // the fixed size is kept
    QCOMPARE(frame.top(), available.top());                            // title bar and banner on screen
    QCOMPARE(frame.left(), available.left() + (available.width() - ui::kOuterWidth) / 2);
  }

  // The rule itself, on screens the test platform cannot be given at once.
  void start_position_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("large screen: centred")
        << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768) << QPoint(328, 112);
    QTest::newRow("second screen: centred on it")
        << QRect(1920, 0, 1024, 768) << QRect(1920, 0, 1024, 768) << QPoint(2248, 112);
    QTest::newRow("panel on top: moved down")
        << QRect(0, 0, 800, 600) << QRect(0, 60, 800, 540) << QPoint(216, 60);
    QTest::newRow("panel at the bottom: moved up")
        << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 560) << QPoint(216, 16);
    QTest::newRow("too small: top-left inside")
        << QRect(0, 0, 300, 400) << QRect(0, 30, 300, 370) << QPoint(0, 30);
  }
  void start_position() {
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(ui::start_position(screen, available), expected);
  }
};

int main(int argc, char* argv[]) {
  QTemporaryFile config;
  if (!config.open()) return 1;
  config.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 800,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.flush();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  PlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "placement_test.moc"
