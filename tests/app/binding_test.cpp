// The window operations as method threads use them: carried out on the window's thread while it keeps
// handling events, and harmless once the window is gone.
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <chrono>
#include <latch>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "app/gbk_string.h"
#include "app/result_box.h"
#include "app_test_support.h"
#include "segmentation/append_if_new.h"
#include "tests/support/file_helpers.h"

using namespace lexomir;
using namespace lexomir::testing;

namespace {

// GBK, with the UTF-8 the widgets show beside each.
const Text kJia = "\xbc\xd7";                                                  // 甲
const Text kYi = "\xd2\xd2";                                                   // 乙
const Text kBing = "\xb1\xfb";                                                 // 丙
const Text kRunning = "\xb7\xd6\xb4\xca\xd6\xd0\x2c\xc7\xeb\xc9\xd4\xba\xf3";  // 分词中,请稍后
const char kJiaUtf8[] = "\xe7\x94\xb2";
const char kYiUtf8[] = "\xe4\xb9\x99";
const char kBingUtf8[] = "\xe4\xb8\x99";
const char kRunningUtf8[] = "\xe5\x88\x86\xe8\xaf\x8d\xe4\xb8\xad\x2c\xe8\xaf\xb7\xe7\xa8\x8d\xe5\x90\x8e";
const char kSemicolonUtf8[] = "\xef\xbc\x9b";

struct Seen {
  Text question;
  Text proxy;
  Text result;
};

// Whether the thread (its id from gettid) comes to sleep, waiting for something, within the bound: the
// state the kernel shows for it in /proc.
bool sleeps_within(pid_t thread, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const std::string stat = "/proc/self/task/" + std::to_string(thread) + "/stat";
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string fields = content_of(stat);
    // "tid (name) S ...": the state follows the name's closing parenthesis.
    const std::size_t name_end = fields.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < fields.size() && fields[name_end + 2] == 'S')
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

class BindingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<ui::MainWindow>(ui::MethodSet{});
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  void every_operation_works_from_another_thread_while_events_flow() {
    control<QPlainTextEdit>(window_.get(), ui::kQuestionBox)->setPlainText(utf8(kJiaUtf8) + "a b");
    control<QLineEdit>(window_.get(), ui::kProxyBox)->setText(QStringLiteral("127.0.0.1:3128"));
    control<QLineEdit>(window_.get(), ui::kProxyBox)->setEnabled(false);  // read whether enabled or not
    auto* result = control<QPlainTextEdit>(window_.get(), ui::kResultBox);
    result->setPlainText(QStringLiteral("typed by the user"));  // leaves an undo step

    std::atomic<int> ticks{0};
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(1);
    std::atomic<bool> done{false};
    std::atomic<int> ticks_seen_mid_run{-1};
    Seen seen;
    std::shared_ptr<WindowOperations> ops = window_->operations();
    std::thread method([&] {
      seen.question = ops->read_question_text();
      seen.proxy = ops->read_proxy_text();
      ops->set_button_enabled(false);
      ops->set_button_caption(kRunning);
      ops->set_result_text(kJia + kSemicolonGbk);
      // The window's thread must go on with its own events between two hand-overs: its timer ticks while
      // this thread waits for it.
      const int before = ticks;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (ticks == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ticks_seen_mid_run = ticks - before;
      for (int i = 0; i < 200; ++i) ops->append_result_text(kYi);
      ops->append_result_text(kSemicolonGbk);
      seen.result = ops->read_result_text();
      ops->put_clipboard_text(kBing);
      done = true;
    });
    QTRY_VERIFY(done);
    method.join();

    QCOMPARE(seen.question, kJia + "a b");
    QCOMPARE(seen.proxy, Text("127.0.0.1:3128"));
    QVERIFY(ticks_seen_mid_run > 0);
    auto* button = control<QPushButton>(window_.get(), ui::kOneClickButton);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), utf8(kRunningUtf8));
    const QString expected = utf8(kJiaUtf8) + kSemicolonUtf8 + utf8(kYiUtf8).repeated(200) + kSemicolonUtf8;
    QTRY_COMPARE(result->toPlainText(), expected);
    Text expected_gbk = kJia + kSemicolonGbk;
    for (int i = 0; i < 200; ++i) expected_gbk += kYi;
    QCOMPARE(seen.result, expected_gbk + kSemicolonGbk);
    // Appending leaves the caret at the end, in view, and nothing to undo.
    QCOMPARE(result->textCursor().position(), static_cast<int>(expected.size()));
    QVERIFY(!result->document()->isUndoAvailable());
    QCOMPARE(result->verticalScrollBar()->value(), result->verticalScrollBar()->maximum());
    QCOMPARE(QGuiApplication::clipboard()->text(), utf8(kBingUtf8));
  }

  // A blocking hand-over to one's own thread would wait for itself.
  void operations_on_the_windows_own_thread_run_directly() {
    std::shared_ptr<WindowOperations> ops = window_->operations();
    ops->set_result_text(kJia);
    ops->append_result_text(kYi);
    QCOMPARE(ops->read_result_text(), kJia + kYi);
    ops->put_clipboard_text({});
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
  }

  // Clear during a run: the later words go into the emptied box, and their duplicate test sees only what
  // came after the clearing.
  void clear_during_a_run_starts_the_duplicate_test_afresh() {
    std::latch cleared(1);
    std::atomic<bool> done{false};
    std::shared_ptr<WindowOperations> ops = window_->operations();
    std::thread method([&] {
      append_if_new(*ops, kJia);
      append_if_new(*ops, kYi);
      cleared.wait();
      append_if_new(*ops, kYi);
      append_if_new(*ops, kYi);
      append_if_new(*ops, kBing);
      done = true;
    });
    auto* result = control<QPlainTextEdit>(window_.get(), ui::kResultBox);
    QTRY_COMPARE(result->toPlainText(), utf8(kJiaUtf8) + kSemicolonUtf8 + utf8(kYiUtf8) + kSemicolonUtf8);
    QTest::mouseClick(control<QPushButton>(window_.get(), ui::kClearButton), Qt::LeftButton);
    QCOMPARE(result->toPlainText(), QString());
    cleared.count_down();
    QTRY_VERIFY(done);
    method.join();
    QTRY_COMPARE(result->toPlainText(), utf8(kYiUtf8) + kSemicolonUtf8 + utf8(kBingUtf8) + kSemicolonUtf8);
  }

  // Appended text is laid out a little later, but it is part of the box at once, and what the user does
  // comes after it.
  void appended_text_belongs_to_the_box_before_it_is_shown() {
    std::shared_ptr<WindowOperations> ops = window_->operations();
    auto* result = control<ui::ResultBox>(window_.get(), ui::kResultBox);
    ops->append_result_text(kJia);
    QCOMPARE(ops->read_result_text(), kJia);
    result->setFocus();
    QTest::keyClicks(result, QStringLiteral("x"));
    QCOMPARE(result->toPlainText(), utf8(kJiaUtf8) + "x");

    ops->append_result_text(kYi);
    QTest::mouseClick(control<QPushButton>(window_.get(), ui::kCopyButton), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), utf8(kJiaUtf8) + "x" + utf8(kYiUtf8));

    ops->append_result_text(kBing);
    QTest::mouseClick(control<QPushButton>(window_.get(), ui::kClearButton), Qt::LeftButton);
    // What was gathered before the clearing is gone with it: showing what is gathered shows nothing.
    result->flush();
    QCOMPARE(result->toPlainText(), QString());
    QCOMPARE(ops->read_result_text(), Text());
  }

  // What the box was given is what it gives back, byte for byte, so append if new finds a word with a
  // line break in it just as the console does; malformed GBK survives too.
  void result_box_gives_back_exactly_what_it_was_given() {
    std::shared_ptr<WindowOperations> ops = window_->operations();
    const Text words[] = {"a\r\nb", "c\rd", "e\nf", "\x81\x20g", "\x80h", kJia};
    Text expected;
    for (const Text& word : words) {
      QVERIFY(append_if_new(*ops, word));
      expected += word + kSemicolonGbk;
    }
    for (const Text& word : words) QVERIFY(!append_if_new(*ops, word));
    QVERIFY(!append_if_new(*ops, "b" + Text(kSemicolonGbk) + "c\r"));
    QVERIFY(append_if_new(*ops, "a\nb"));  // the box shows both breaks alike; the text tells them apart
    expected += "a\nb" + Text(kSemicolonGbk);
    QCOMPARE(ops->read_result_text(), expected);
    auto* result = control<ui::ResultBox>(window_.get(), ui::kResultBox);
    result->flush();
    QCOMPARE(ops->read_result_text(), expected);
    QTest::mouseClick(control<QPushButton>(window_.get(), ui::kCopyButton), Qt::LeftButton);
    QCOMPARE(ui::to_gbk(QGuiApplication::clipboard()->text()), ui::to_gbk(ui::from_gbk(expected)));
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("a\r\nb")));
  }

  // The user's edits reach the kept text and its index, and the bytes around them stay as they were.
  void user_edits_keep_the_kept_text_true() {
    std::shared_ptr<WindowOperations> ops = window_->operations();
    auto* result = control<ui::ResultBox>(window_.get(), ui::kResultBox);
    ops->append_result_text("a\r\nb" + Text(kSemicolonGbk) + "c" + Text(kSemicolonGbk));
    result->setFocus();
    QTest::keyClick(result, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(result, QStringLiteral("Z"));
    QCOMPARE(ops->read_result_text(), "a\r\nb" + Text(kSemicolonGbk) + "c" + Text(kSemicolonGbk) + "Z");
    QVERIFY(ops->result_contains(Text(kSemicolonGbk) + "Z"));

    // Into the middle: after "c", then a line break of the user's, which the box hands out as CR LF.
    QTextCursor cursor = result->textCursor();
    cursor.setPosition(5);  // a, break, b, ；, c
    result->setTextCursor(cursor);
    QTest::keyClicks(result, QStringLiteral("Q"));
    QTest::keyClick(result, Qt::Key_Return);
    QCOMPARE(ops->read_result_text(), "a\r\nb" + Text(kSemicolonGbk) + "cQ\r\n" + Text(kSemicolonGbk) + "Z");
    QVERIFY(ops->result_contains("cQ"));
    QVERIFY(!ops->result_contains("c" + Text(kSemicolonGbk)));

    // Deleting the user's line break and the Q again.
    QTest::keyClick(result, Qt::Key_Backspace);
    QTest::keyClick(result, Qt::Key_Backspace);
    QCOMPARE(ops->read_result_text(), "a\r\nb" + Text(kSemicolonGbk) + "c" + Text(kSemicolonGbk) + "Z");
    QVERIFY(ops->result_contains("c" + Text(kSemicolonGbk)));

    // Emptied by the user: nothing is held any more.
    result->selectAll();
    QTest::keyClick(result, Qt::Key_Delete);
    QCOMPARE(ops->read_result_text(), Text());
    QVERIFY(!ops->result_contains("a"));
    QVERIFY(append_if_new(*ops, "a"));

    // Text pasted by the user, Chinese and a line break in it.
    QGuiApplication::clipboard()->setText(utf8(kYiUtf8) + "\n" + utf8(kBingUtf8));
    QTest::keySequence(result, QKeySequence::Paste);
    QCOMPARE(ops->read_result_text(), "a" + Text(kSemicolonGbk) + kYi + "\r\n" + kBing);
    QVERIFY(ops->result_contains(kYi + "\r\n" + kBing));
  }

  // A word that ends in a byte the decoder reads alone (0x80, the one-byte euro) or in a first byte whose
  // second byte comes with the next word: what the box shows and the bytes it keeps stay one text through
  // the user's edits, and copy gives that text.
  void kept_bytes_are_what_the_box_shows_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("unit");  // the unit the user deletes
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("word");  // held afterwards
    QTest::newRow("euro alone") << QList<QByteArray>{"\x80\xA3\xBB", "\xBC\xD7\xA3\xBB"} << 0
                                << QByteArray("\xA3\xBB\xBC\xD7\xA3\xBB") << QByteArray(kJia.c_str());
    QTest::newRow("first byte joins the next word")
        << QList<QByteArray>{"x\xBC", "\xD7\xA3\xBB"} << 0 << QByteArray("\xBC\xD7\xA3\xBB")
        << QByteArray(kJia.c_str());
    QTest::newRow("first byte joins a word shown already")
        << QList<QByteArray>{"x\xBC", "flush", "\xD7\xA3\xBB"} << 0 << QByteArray("\xBC\xD7\xA3\xBB")
        << QByteArray(kJia.c_str());
    QTest::newRow("first byte that stays alone")
        << QList<QByteArray>{"\xBC", "\x7F;"} << 1 << QByteArray("\xBC;") << QByteArray("\xBC");
  }
  void kept_bytes_are_what_the_box_shows() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, unit);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, word);
    std::shared_ptr<WindowOperations> ops = window_->operations();
    auto* result = control<ui::ResultBox>(window_.get(), ui::kResultBox);
    Text given;
    for (const QByteArray& piece : pieces) {
      if (piece == "flush") {
        result->flush();
        continue;
      }
      ops->append_result_text(piece.toStdString());
      given += piece.toStdString();
    }
    result->flush();
    QCOMPARE(result->shown_text(), ui::shown_form(given));

    result->setFocus();
    QTextCursor cursor = result->textCursor();
    cursor.setPosition(unit);
    result->setTextCursor(cursor);
    QTest::keyClick(result, Qt::Key_Delete);
    const Text now = ops->read_result_text();
    QCOMPARE(QByteArray::fromStdString(now), kept);
    QCOMPARE(result->shown_text(), ui::shown_form(now));
    QVERIFY(ops->result_contains(word.toStdString()));
    QTest::mouseClick(control<QPushButton>(window_.get(), ui::kCopyButton), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), ui::from_gbk(now));
  }

  // A long result is shown as paragraphs of a few lines, cut where the box wraps anyway: the lines seen are
  // those of one paragraph, the text given back has no break the program did not append, and the user's
  // first edit takes the cuts out.
  void long_result_looks_like_one_paragraph_and_edits_as_one() {
    std::shared_ptr<WindowOperations> ops = window_->operations();
    auto* result = control<ui::ResultBox>(window_.get(), ui::kResultBox);
    Text expected;
    for (int n = 0; n < 3000; ++n) {
      const Text word = "w" + std::to_string(n) + (n % 7 == 0 ? kJia : kYi);
      expected += word + kSemicolonGbk;
      ops->append_result_text(word + kSemicolonGbk);
    }
    result->flush();
    QVERIFY(result->document()->blockCount() > 10);
    QCOMPARE(ops->read_result_text(), expected);
    QCOMPARE(result->shown_text(), ui::from_gbk(expected));

    QPlainTextEdit reference;
    reference.setFont(result->font());
    reference.setStyleSheet(result->styleSheet());
    reference.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reference.setFrameStyle(result->frameStyle());
    reference.resize(result->size());
    reference.setPlainText(ui::from_gbk(expected));
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QCOMPARE(reference.viewport()->width(), result->viewport()->width());
    auto lines_of = [](QPlainTextEdit* box) {
      QStringList lines;
      for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        box->document()->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
          const QTextLine line = block.layout()->lineAt(i);
          lines << block.text().mid(line.textStart(), line.textLength());
        }
      }
      return lines;
    };
    QCOMPARE(lines_of(result), lines_of(&reference));

    result->selectAll();
    result->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), ui::from_gbk(expected));

    result->setFocus();
    QTest::keyClick(result, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(result, QStringLiteral("Z"));
    QCOMPARE(result->document()->blockCount(), 1);
    QCOMPARE(ops->read_result_text(), expected + "Z");
    QVERIFY(ops->result_contains(Text(kSemicolonGbk) + "Z"));
    QVERIFY(!append_if_new(*ops, "w2999"));
    QVERIFY(append_if_new(*ops, "w3000"));
    result->flush();
    QVERIFY(result->document()->blockCount() > 10);  // cut again as it grows
    QCOMPARE(ops->read_result_text(), expected + "Zw3000" + kSemicolonGbk);

    // Another font wraps elsewhere: the cuts go rather than break lines where nothing wraps any more.
    result->setStyleSheet(QStringLiteral("font-size: 23px;"));
    QCOMPARE(result->document()->blockCount(), 1);
    QCOMPARE(ops->read_result_text(), expected + "Zw3000" + kSemicolonGbk);
  }

  // A method thread waiting in a hand-over that the window never carries out is let go when the window
  // goes, and everything it does afterwards is a quiet no-op.
  void window_going_away_releases_a_waiting_method_thread() {
    std::shared_ptr<WindowOperations> ops = window_->operations();
    std::atomic<bool> asked{false};
    std::atomic<bool> done{false};
    Text question_after = "unset";
    std::atomic<pid_t> method_id{0};
    std::thread method([&] {
      method_id = static_cast<pid_t>(::syscall(SYS_gettid));
      asked = true;
      ops->append_result_text(kJia);  // queued while the window's thread is busy below
      ops->set_button_enabled(true);
      question_after = ops->read_question_text();
      done = true;
    });
    while (!asked) std::this_thread::yield();
    // Busy without handling events until the method thread sleeps in its hand-over, so that the hand-over
    // is still queued when the window goes.
    QVERIFY(sleeps_within(method_id, std::chrono::seconds(30)));
    window_.reset();
    QTRY_VERIFY(done);
    method.join();
    QCOMPARE(question_after, Text());
  }

  void a_run_that_keeps_appending_survives_the_window() {
    std::shared_ptr<WindowOperations> ops = window_->operations();
    std::atomic<int> appended{0};
    std::atomic<bool> done{false};
    std::thread method([&] {
      for (int i = 0; i < 2000; ++i) {
        ops->append_result_text(kYi);
        ops->read_result_text();
        ++appended;
      }
      done = true;
    });
    QTRY_VERIFY(appended > 20);
    window_.reset();
    QTRY_VERIFY(done);
    method.join();
  }

  // The program's end asks whether a run is under way to decide whether it may tear down; a run counts
  // until what it held, the window binding included, has been released.
  void a_run_counts_until_its_window_binding_is_released() {
    // Its release waits for the test's word, so that the test sees the run counted while it is under way.
    struct SlowToRelease : WindowOperations {
      std::atomic<bool>* releasing;
      std::atomic<bool>* let_go;
      std::atomic<bool>* released;
      SlowToRelease(std::atomic<bool>* started, std::atomic<bool>* go, std::atomic<bool>* done)
          : releasing(started), let_go(go), released(done) {}
      ~SlowToRelease() override {
        *releasing = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!*let_go && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *released = true;
      }
      Text read_question_text() override { return {}; }
      Text read_proxy_text() override { return {}; }
      void set_button_enabled(bool) override {}
      void set_button_caption(const Text&) override {}
      void set_result_text(const Text&) override {}
      Text read_result_text() override { return {}; }
      void append_result_text(const Text&) override {}
      void put_clipboard_text(const Text&) override {}
    };
    std::atomic<bool> releasing{false};
    std::atomic<bool> let_go{false};
    std::atomic<bool> released{false};
    std::atomic<bool> method_done{false};
    QVERIFY(ui::start_method_thread([&](WindowOperations&) { method_done = true; },
                                    std::make_shared<SlowToRelease>(&releasing, &let_go, &released)));
    QTRY_VERIFY(method_done);
    QTRY_VERIFY(releasing);
    QCOMPARE(ui::runs_under_way(), 1);
    let_go = true;
    QTRY_VERIFY(released);
    QTRY_COMPARE(ui::runs_under_way(), 0);
  }

 private:
  std::unique_ptr<ui::MainWindow> window_;
};

QTEST_MAIN(BindingTest)
#include "binding_test.moc"
