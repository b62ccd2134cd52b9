// The window as a user meets it: its start state, the handlers behind its controls and its keys.
#include <QClipboard>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>
#include <map>
#include <string>

#include "app/banner_box.h"
#include "app_test_support.h"
#include "tests/support/main_window_places.h"
#include "window/captions.h"
#include "window/links.h"

using namespace lexomir;
using namespace lexomir::testing;

// Each test runs against a fresh main window built on a fresh MethodCounter's methods, so run
// counts, box contents and radio choices never carry over from one test to the next.
class WindowTest : public QObject {
  Q_OBJECT

 public slots:
  // Must stay a slot: QDesktopServices::setUrlHandler calls it by the name "record_url" through
  // Qt's meta-object system, so a plain method would never be reached and opened_ would stay
  // empty.
  void record_url(const QUrl& url) { opened_.append(url); }

 private slots:
  // The counter is made before the window because the window takes its methods; waiting for
  // exposure makes sure mouse clicks, focus and key presses reach visible widgets.
  void init() {
    counter_ = std::make_unique<MethodCounter>();
    window_ = std::make_unique<ui::MainWindow>(counter_->methods());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // Destroying the window closes it, so top-level widgets from earlier tests do not pile up; the
  // counter is replaced in the next init.
  void cleanup() { window_.reset(); }

  void controls_start_in_their_places_with_their_captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("client_rect");
    QTest::addColumn<QString>("caption");
    // Controls that show no caption of their own map to an empty string; captions.at throws
    // std::out_of_range for any place in kExpectedPlaces that has no entry here, so the two tables
    // must be kept in step.
    const std::map<std::string, const char*> captions = {
        {ui::kBanner, ""},
        {ui::kGroupQuestion, ui::kQuestionGroupCaption},
        {ui::kQuestionBox, ""},
        {ui::kGroupMethod, ui::kMethodGroupCaption},
        {ui::kRadioZhidao, ui::kZhidaoCaption},
        {ui::kRadioSearch, ui::kSearchCaption},
        {ui::kLabel, ui::kLabelText},
        {ui::kGroupProxy, ui::kProxyGroupCaption},
        {ui::kProxyBox, ""},
        {ui::kGroupResult, ui::kResultGroupCaption},
        {ui::kResultBox, ""},
        {ui::kClearButton, ui::kClearCaption},
        {ui::kOneClickButton, ui::kOneClickCaption},
        {ui::kCopyButton, ui::kCopyCaption},
        {ui::kFeedbackLink, ui::kFeedbackCaption},
        {ui::kContactLink, ui::kContactCaption},
        {ui::kBatchLink, ui::kBatchCaption},
    };
    // One data row per expected place, named after the control, so a failure names the control
    // whose place or caption is off.
    for (const ExpectedPlace& place : kExpectedPlaces) {
      QTest::newRow(place.name) << utf8(place.name)
                                << QRect(place.client_x, place.client_y, place.width, place.height)
                                << utf8(captions.at(place.name));
    }
  }
  void controls_start_in_their_places_with_their_captions() {
    QFETCH(QString, name);
    QFETCH(QRect, client_rect);
    QFETCH(QString, caption);
    auto* widget = window_->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // mapTo the window gives the control's position relative to the window's client area, not the
    // screen, so it can be compared with the client coordinates in kExpectedPlaces.
    QCOMPARE(QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size()), client_rect);
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    // Each cast is tried in turn and only the matching one sets the text; a radio button is caught
    // by the QAbstractButton cast.
    QString shown;
    if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = group->title();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
    // A label's text may be rich text, such as a link, so it is reduced to what the user reads
    // before it is compared.
    if (auto* label = qobject_cast<QLabel*>(widget))
      shown = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) shown = edit->toPlainText();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) shown = edit->text();
    QCOMPARE(shown, caption);
  }

  void window_starts_fixed_centred_with_keyword_method_chosen() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Lexomir"));
    // The frame size is fixed: with a minimum equal to the maximum, the window cannot be resized.
    QCOMPARE(window_->frameGeometry().size(), QSize(368, 544));
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    const QRect screen = window_->screen()->geometry();
    // For a 1920 by 1080 screen at the origin, the frame's top-left is expected at ((1920-368)/2,
    // (1080-544)/2) = (776, 268).
    QCOMPARE(window_->frameGeometry().topLeft(),
             QPoint((screen.width() - 368) / 2, (screen.height() - 544) / 2) + screen.topLeft());

    QVERIFY(control<QRadioButton>(window_.get(), ui::kRadioZhidao)->isChecked());
    QVERIFY(!control<QRadioButton>(window_.get(), ui::kRadioSearch)->isChecked());
    QVERIFY(control<QGroupBox>(window_.get(), ui::kGroupProxy)->isEnabled());
    auto* one_click = control<QPushButton>(window_.get(), ui::kOneClickButton);
    QVERIFY(one_click->isEnabled());
    // No button is default or auto-default, so Enter in the window presses none of them; the Enter
    // test below depends on this.
    for (auto* button : window_->findChildren<QPushButton*>()) {
      QVERIFY(!button->isDefault());
      QVERIFY(!button->autoDefault());
    }
    QCOMPARE(control<QLabel>(window_.get(), ui::kLabel)->palette().color(QPalette::WindowText),
             QColor(0, 136, 255));
    QCOMPARE(control<ui::BannerBox>(window_.get(), ui::kBanner)->picture().size(), QSize(464, 72));
  }

  // Each handler acts only when its own button reads checked; the proxy text survives both.
  void radio_buttons_switch_the_proxy_group_data() {
    // Each row lists the radio buttons clicked in order and whether the proxy group should then be
    // enabled; clicking the button that is already checked changes nothing.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("proxy_enabled");
    QTest::newRow("search") << QStringList{"search"} << false;
    QTest::newRow("search then zhidao") << QStringList{"search", "zhidao"} << true;
    QTest::newRow("zhidao already checked") << QStringList{"zhidao"} << true;
    QTest::newRow("search twice") << QStringList{"search", "search"} << false;
  }
  void radio_buttons_switch_the_proxy_group() {
    QFETCH(QStringList, clicks);
    QFETCH(bool, proxy_enabled);
    auto* proxy = control<QLineEdit>(window_.get(), ui::kProxyBox);
    proxy->setText(QStringLiteral("127.0.0.1:8080"));
    for (const QString& which : clicks) {
      auto* radio =
          control<QRadioButton>(window_.get(), which == "search" ? ui::kRadioSearch : ui::kRadioZhidao);
      // The click lands inside the radio button near its left edge at half its height, a point
      // that toggles it like a user's click would.
      QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    QCOMPARE(control<QGroupBox>(window_.get(), ui::kGroupProxy)->isEnabled(), proxy_enabled);
    QCOMPARE(proxy->isEnabled(), proxy_enabled);
    // Disabling the group must only grey the proxy box out, never clear what the user typed into
    // it.
    QCOMPARE(proxy->text(), QStringLiteral("127.0.0.1:8080"));
  }

  // A handler called while its button reads unchecked changes nothing.
  void radio_handlers_ignore_an_unchecked_button() {
    auto* group = control<QGroupBox>(window_.get(), ui::kGroupProxy);
    // Search still reads unchecked here, so its handler leaves the group enabled.
    window_->on_search_clicked();
    QVERIFY(group->isEnabled());
    // With auto-exclusive buttons, checking search unchecks zhidao, so the zhidao handler that
    // follows changes nothing and only the search handler disables the group.
    control<QRadioButton>(window_.get(), ui::kRadioSearch)->setChecked(true);
    window_->on_zhidao_clicked();
    window_->on_search_clicked();
    QVERIFY(!group->isEnabled());
  }

  void dispatch_asks_the_keyword_button_first_data() {
    QTest::addColumn<bool>("zhidao");
    QTest::addColumn<bool>("search");
    QTest::addColumn<int>("keyword_runs");
    QTest::addColumn<int>("highlight_runs");
    QTest::newRow("zhidao") << true << false << 1 << 0;
    QTest::newRow("search") << false << true << 0 << 1;
    QTest::newRow("both read checked") << true << true << 1 << 0;
    QTest::newRow("neither") << false << false << 0 << 0;
  }
  void dispatch_asks_the_keyword_button_first() {
    QFETCH(bool, zhidao);
    QFETCH(bool, search);
    QFETCH(int, keyword_runs);
    QFETCH(int, highlight_runs);
    // Auto-exclusion is turned off so that both buttons, or neither, can read checked; the "both"
    // row shows the keyword method is chosen over the highlight one, and "neither" starts no run.
    for (auto* radio : window_->findChildren<QRadioButton*>()) radio->setAutoExclusive(false);
    control<QRadioButton>(window_.get(), ui::kRadioZhidao)->setChecked(zhidao);
    control<QRadioButton>(window_.get(), ui::kRadioSearch)->setChecked(search);
    QTest::mouseClick(control<QPushButton>(window_.get(), ui::kOneClickButton), Qt::LeftButton);
    // The click started whatever it starts before it returned: once those runs have ended, no other comes.
    QTRY_COMPARE_WITH_TIMEOUT(ui::runs_under_way(), 0, 30000);
    // The counters are atomic because the methods may run off the GUI thread.
    QCOMPARE(counter_->keyword.load(), keyword_runs);
    QCOMPARE(counter_->highlight.load(), highlight_runs);
  }

  void copy_puts_the_result_on_the_clipboard_even_when_empty() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* copy = control<QPushButton>(window_.get(), ui::kCopyButton);
    control<QPlainTextEdit>(window_.get(), ui::kResultBox)->setPlainText(utf8(kTwoChineseUtf8));
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(clipboard->text(), utf8(kTwoChineseUtf8));
    control<QPlainTextEdit>(window_.get(), ui::kResultBox)->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    // After clearing, the copy button still replaces the clipboard: it holds text, and that text
    // is empty rather than the earlier result.
    QVERIFY(clipboard->mimeData()->hasText());
    QCOMPARE(clipboard->text(), QString());
  }

  void clear_empties_both_boxes_and_keeps_the_rest() {
    control<QPlainTextEdit>(window_.get(), ui::kQuestionBox)->setPlainText(QStringLiteral("question"));
    control<QPlainTextEdit>(window_.get(), ui::kResultBox)->setPlainText(QStringLiteral("a;b;"));
    control<QLineEdit>(window_.get(), ui::kProxyBox)->setText(QStringLiteral("10.0.0.1:80"));
    QTest::mouseClick(control<QPushButton>(window_.get(), ui::kClearButton), Qt::LeftButton);
    QCOMPARE(control<QPlainTextEdit>(window_.get(), ui::kQuestionBox)->toPlainText(), QString());
    QCOMPARE(control<QPlainTextEdit>(window_.get(), ui::kResultBox)->toPlainText(), QString());
    QCOMPARE(control<QLineEdit>(window_.get(), ui::kProxyBox)->text(), QStringLiteral("10.0.0.1:80"));
    // Clear leaves the chosen method as it was: zhidao is still checked.
    QVERIFY(control<QRadioButton>(window_.get(), ui::kRadioZhidao)->isChecked());
  }

  // 452 bytes are 226 Chinese characters; what the program sets itself is not cut.
  void question_box_stops_user_input_at_452_bytes() {
    auto* question = control<QPlainTextEdit>(window_.get(), ui::kQuestionBox);
    // Typing stops once the limit is reached: 226 characters at two bytes each are exactly 452
    // bytes.
    const QString chinese = utf8(kTwoChineseUtf8).repeated(150);  // 300 characters, 600 bytes
    question->setFocus();
    type_text(question, chinese);
    QCOMPARE(question->toPlainText(), chinese.left(226));

    question->clear();
    QTest::keyClicks(question, QStringLiteral("a"));
    QGuiApplication::clipboard()->setText(chinese);
    question->paste();
    // After the one-byte "a", the paste keeps only as much as fits: 1 + 225 * 2 = 451 bytes.
    QCOMPARE(question->toPlainText(), QStringLiteral("a") + chinese.left(225));
    QCOMPARE(ui::gbk_length(question->toPlainText()), 451);
    QTest::keyClicks(question, QStringLiteral("bc"));  // one byte of room left
    // Only "b" fits, bringing the total to 452, and "c" is dropped.
    QCOMPARE(ui::gbk_length(question->toPlainText()), 452);

    // Typing over a selection counts the room the selection frees.
    question->selectAll();
    QTest::keyClicks(question, QStringLiteral("x"));
    QCOMPARE(question->toPlainText(), QStringLiteral("x"));

    // Text set by the program is not cut, even at 600 bytes; but the box is then over the limit,
    // so the typed "y" is refused.
    question->setPlainText(chinese);
    QCOMPARE(question->toPlainText(), chinese);
    QTest::keyClicks(question, QStringLiteral("y"));
    QCOMPARE(question->toPlainText(), chinese);

    auto* proxy = control<QLineEdit>(window_.get(), ui::kProxyBox);
    // The proxy box has no byte limit: all 600 typed digits stay.
    QTest::keyClicks(proxy, QString(600, QLatin1Char('1')));
    QCOMPARE(proxy->text().size(), 600);
    auto* result = control<QPlainTextEdit>(window_.get(), ui::kResultBox);
    // The result box has no byte limit either; the whole 600-byte text is kept.
    type_text(result, chinese);
    QCOMPARE(result->toPlainText(), chinese);
  }

  // The methods and the byte limit see a line break as the CR LF of a Windows edit box.
  void question_line_breaks_are_crlf_for_the_methods_and_the_limit() {
    auto* question = control<QPlainTextEdit>(window_.get(), ui::kQuestionBox);
    question->setFocus();
    QTest::keyClicks(question, QStringLiteral("a"));
    QTest::keyClick(question, Qt::Key_Return);
    QTest::keyClicks(question, QStringLiteral("b"));
    // The box itself holds a bare line feed, but the methods read the break as CR LF.
    QCOMPARE(window_->operations()->read_question_text(), Text("a\r\nb"));

    question->clear();
    QTest::keyClicks(question, QString(449, QLatin1Char('x')));
    QTest::keyClick(question, Qt::Key_Return);  // 451 bytes
    QTest::keyClick(question, Qt::Key_Return);  // would be 453
    // The second Return was refused, so the length is still 451 bytes.
    QCOMPARE(ui::gbk_length(question->toPlainText()), 451);
    QGuiApplication::clipboard()->setText(QStringLiteral("\r\n"));
    question->paste();  // two bytes, one too many
    QCOMPARE(ui::gbk_length(question->toPlainText()), 451);
    QGuiApplication::clipboard()->setText(QStringLiteral("y\r\nz"));
    question->selectAll();
    question->paste();
    // Selecting all and pasting replaces the whole text, which frees its room; the pasted CR LF is
    // read back as a single break.
    QCOMPARE(window_->operations()->read_question_text(), Text("y\r\nz"));
  }

  // Qt's line edit stops at 32767 characters unless told otherwise.
  void proxy_box_takes_text_of_any_length() {
    auto* proxy = control<QLineEdit>(window_.get(), ui::kProxyBox);
    const QString long_text(100000, QLatin1Char('9'));
    QGuiApplication::clipboard()->setText(long_text);
    proxy->setFocus();
    proxy->paste();
    // All 100000 characters of the paste arrive, well past Qt's default limit of 32767.
    QCOMPARE(proxy->text().size(), long_text.size());
    // The size is in bytes; the digits are one byte each, so it matches the character count.
    QCOMPARE(window_->operations()->read_proxy_text().size(), std::size_t{100000});
  }

  void escape_closes_the_window_from_any_control_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("question") << utf8(ui::kQuestionBox);
    QTest::newRow("proxy") << utf8(ui::kProxyBox);
    QTest::newRow("result") << utf8(ui::kResultBox);
    QTest::newRow("button") << utf8(ui::kCopyButton);
  }
  void escape_closes_the_window_from_any_control() {
    QFETCH(QString, focus);
    auto* widget = window_->findChild<QWidget*>(focus);
    // The window is activated first so that the focus and the Escape key reach the chosen control.
    window_->activateWindow();
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Escape);
    // The close may only take effect once events are processed, so the check is retried until the
    // window is hidden.
    QTRY_VERIFY(!window_->isVisible());
  }

  void enter_presses_no_button_and_breaks_lines_in_the_multi_line_boxes() {
    auto* proxy = control<QLineEdit>(window_.get(), ui::kProxyBox);
    proxy->setText(QStringLiteral("1.2.3.4:80"));
    for (auto* button : window_->findChildren<QPushButton*>()) {
      // Every button of the window is counted, so a click on any of them caused by Enter or Return
      // shows up in button_clicks_.
      connect(button, &QPushButton::clicked, this, [this] { ++button_clicks_; });
    }
    QTest::keyClick(proxy, Qt::Key_Return);
    QTest::keyClick(proxy, Qt::Key_Enter);
    // Enter and Return in the one-line proxy box must leave its text as it was.
    QCOMPARE(proxy->text(), QStringLiteral("1.2.3.4:80"));
    auto* one_click = control<QPushButton>(window_.get(), ui::kOneClickButton);
    one_click->setFocus();
    // Return on a focused button that is neither default nor auto-default does not click it, so no
    // run starts and the keyword method is never called.
    QTest::keyClick(one_click, Qt::Key_Return);
    QCOMPARE(button_clicks_, 0);
    QCOMPARE(ui::runs_under_way(), 0);
    QCOMPARE(counter_->keyword.load(), 0);

    auto* question = control<QPlainTextEdit>(window_.get(), ui::kQuestionBox);
    QTest::keyClicks(question, QStringLiteral("a"));
    QTest::keyClick(question, Qt::Key_Return);
    QTest::keyClicks(question, QStringLiteral("b"));
    // In a multi-line box, Return breaks the line; the box's plain text shows that break as a line
    // feed.
    QCOMPARE(question->toPlainText(), QStringLiteral("a\nb"));
  }

  void links_open_their_targets() {
    // https links are routed to record_url instead of a browser; the handler is removed again
    // afterwards so it cannot affect other tests.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "record_url");
    auto* feedback = control<QLabel>(window_.get(), ui::kFeedbackLink);
    auto* contact = control<QLabel>(window_.get(), ui::kContactLink);
    QTest::mouseClick(feedback, Qt::LeftButton, {}, QPoint(8, feedback->height() / 2));
    // The two links are clicked at points inside them, near the left edge of the first and the
    // right edge of the second.
    QTest::mouseClick(contact, Qt::LeftButton, {}, QPoint(contact->width() - 8, contact->height() / 2));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The targets must open in the order the links were clicked.
    QCOMPARE(opened_, (QList<QUrl>{QUrl(utf8(ui::kFeedbackTarget)), QUrl(utf8(ui::kContactTarget))}));
  }

  // The batch link opens no web page: it asks for the batch window.
  void batch_link_opens_the_batch_window() {
    int opened = 0;
    // The opener replaces whatever the window would otherwise do for the batch link; one click
    // must call it exactly once.
    window_->set_batch_opener([&] { ++opened; });
    auto* batch = control<QLabel>(window_.get(), ui::kBatchLink);
    QTest::mouseClick(batch, Qt::LeftButton, {}, QPoint(batch->width() / 2, batch->height() / 2));
    QCOMPARE(opened, 1);
  }

 private:
  // Replaced in each init; the window holds its methods, so the counter keeps the number of runs
  // each method started.
  std::unique_ptr<MethodCounter> counter_;
  std::unique_ptr<ui::MainWindow> window_;
  // URLs received by record_url, in the order they were opened.
  QList<QUrl> opened_;
  // Clicks on any of the window's buttons during the Enter test; it stays 0 when no key presses a
  // button.
  int button_clicks_ = 0;
};

// Creates the application and runs every private slot in turn, each data-driven test once per row,
// between init and cleanup.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
