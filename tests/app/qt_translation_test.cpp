// Qt's own words in the window's Chinese: the question box's buttons and the file dialog's labels, whatever
// the system's language (ctest runs this under an English and a Chinese locale).
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/qt_translations.h"

using namespace lexomir::ui;

class QtTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  // Installs the translation once, before all rows; if it fails, the whole test stops.
  void initTestCase() { QVERIFY(install_qt_translation(*qApp)); }

  // Singapore maps to zh_CN, and Hong Kong and the Traditional script map to zh_TW. English, C and
  // German fall back to zh_CN, which matches the window's own Chinese.
  void the_window_s_chinese_whatever_the_locale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("translation");
    QTest::newRow("mainland") << "zh_CN"
                              << "zh_CN";
    QTest::newRow("singapore") << "zh_SG"
                               << "zh_CN";
    QTest::newRow("taiwan") << "zh_TW"
                            << "zh_TW";
    QTest::newRow("hong kong") << "zh_HK"
                               << "zh_TW";
    QTest::newRow("traditional script") << "zh_Hant"
                                        << "zh_TW";
    QTest::newRow("english") << "en_US"
                             << "zh_CN";
    QTest::newRow("c") << "C"
                       << "zh_CN";
    QTest::newRow("german") << "de_DE"
                            << "zh_CN";
  }
  void the_window_s_chinese_whatever_the_locale() {
    QFETCH(QString, locale);
    QFETCH(QString, translation);
    // Checks only which translation is picked; it loads no strings.
    QCOMPARE(qt_translation_locale(QLocale(locale)), translation);
  }

  // The expected text keeps the &Y and &N mnemonics of Qt's standard buttons.
  void question_buttons_read_chinese() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("批量分词"), QStringLiteral("要继续吗？"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
  }

  void file_dialog_reads_chinese() {
    QFileDialog dialog(nullptr, QStringLiteral("导入标题"));
    // Qt's own widget dialog is needed so findChild can reach its labels by object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* look_in = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    auto* file_name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    QVERIFY(look_in && file_name);
    for (const QLabel* label : {look_in, file_name}) {
      // Any CJK Unified Ideograph passes, so the exact wording is not pinned. The label text is
      // printed when the check fails.
      QVERIFY2(label->text().contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
               qPrintable(label->text()));
    }
  }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
