// A run that leaves no words says why as the result box's grey hint, against a real loopback service; the
// hint is no part of the result, and it goes when the box is cleared or the next run starts.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "app/result_box.h"
#include "app_test_support.h"
#include "tests/support/free_port.h"
#include "tests/support/loopback_server.h"

using namespace lexomir;
using namespace lexomir::testing;

namespace {

// 百度安全验证 in GBK, the title of the service's check page.
constexpr char kCheckPage[] = "<title>\xB0\xD9\xB6\xC8\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4</title>";

}  // namespace

class RunHintTest : public QObject {
  Q_OBJECT

 private:
  // Runs the highlight method against host through the window's own button and waits until it is idle.
  std::unique_ptr<ui::MainWindow> run_against(
      const std::string& host, std::chrono::milliseconds page_deadline = std::chrono::seconds(60)) {
    SearchService service;
    service.host = host;
    service.page_limits.deadline = page_deadline;
    auto window = std::make_unique<ui::MainWindow>(ui::real_methods(service));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    control<QRadioButton>(window.get(), ui::kRadioSearch)->click();
    auto* button = control<QPushButton>(window.get(), ui::kOneClickButton);
    auto* result = control<QPlainTextEdit>(window.get(), ui::kResultBox);
    button->click();
    // The hint comes after the button is idle again, so wait for both.
    if (!QTest::qWaitFor([&] { return button->isEnabled() && !result->placeholderText().isEmpty(); }, 15000))
      return nullptr;
    return window;
  }

 private slots:
  void refused_connection_says_so() {
    const std::string host = "127.0.0.1:" + std::to_string(free_loopback_port());
    const auto window = run_against(host);
    QVERIFY(window);
    auto* result = control<QPlainTextEdit>(window.get(), ui::kResultBox);
    QCOMPARE(
        result->placeholderText(),
        utf8(
            "\xe6\xb2\xa1\xe6\x9c\x89\xe5\x8f\x96\xe5\x88\xb0\xe6\x90\x9c\xe7\xb4\xa2\xe9\xa1\xb5\xef\xbc\x9a"
            "\xe8\xbf\x9e\xe6\x8e\xa5\xe8\xa2\xab\xe6\x8b\x92\xe7\xbb\x9d\xef\xbc\x88") +
            QString::fromStdString(host) + utf8("\xef\xbc\x89"));  // 没有取到搜索页：连接被拒绝（HOST）
    // The hint is not content: the result, and what copy puts on the clipboard, stay empty.
    QCOMPARE(result->toPlainText(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    control<QPushButton>(window.get(), ui::kCopyButton)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    // Clearing takes it away.
    control<QPushButton>(window.get(), ui::kClearButton)->click();
    QCOMPARE(result->placeholderText(), QString());
  }

  // A proxy of the system's settings that is down is named as the one that failed, not the service.
  void system_proxy_that_is_down_is_named() {
    const std::string proxy = "http://127.0.0.1:" + std::to_string(free_loopback_port());
    qputenv("http_proxy", QByteArray::fromStdString(proxy));
    const auto window = run_against("127.0.0.1:" + std::to_string(free_loopback_port()));
    qunsetenv("http_proxy");
    QVERIFY(window);
    auto* result = control<QPlainTextEdit>(window.get(), ui::kResultBox);
    // 没有取到搜索页：系统设置的代理不可用（代理拒绝连接）
    QCOMPARE(result->placeholderText(),
             QStringLiteral("没有取到搜索页：系统设置的代理不可用（代理拒绝连接）"));
  }

  // A search page cut off by its time limit shows the words of what arrived, and the hint shows beside them.
  void cut_off_page_shows_its_words_and_says_so() {
    LoopbackServer server;
    QVERIFY(server.ok());
    ScriptedResponse still_arriving = ScriptedResponse::ok("<em>w</em>");
    still_arriving.content_length = false;
    still_arriving.endless_piece = " ";
    still_arriving.trickle = std::chrono::milliseconds(100);
    server.set_default(still_arriving);
    const auto window = run_against(server.host_port(), std::chrono::seconds(1));
    QVERIFY(window);
    auto* result = control<ui::ResultBox>(window.get(), ui::kResultBox);
    QCOMPARE(result->text(), Text("w\xA3\xBB"));
    QVERIFY(result->placeholderText().startsWith(QStringLiteral("搜索页没有收完就被截断了")));
    QVERIFY(result->hint_strip()->isVisible());
    QCOMPARE(result->hint_strip()->text(), result->placeholderText());
    control<QPushButton>(window.get(), ui::kClearButton)->click();
    QVERIFY(!result->hint_strip()->isVisible());
  }

  void verification_page_says_so_and_goes_with_the_next_run() {
    LoopbackServer server;
    QVERIFY(server.ok());
    server.set_default(ScriptedResponse::ok(kCheckPage));
    const auto window = run_against(server.host_port());
    QVERIFY(window);
    auto* result = control<QPlainTextEdit>(window.get(), ui::kResultBox);
    // 百度返回了安全验证页面，请稍后再试: the search page never goes through the proxy box
    QCOMPARE(
        result->placeholderText(),
        utf8(
            "\xe7\x99\xbe\xe5\xba\xa6\xe8\xbf\x94\xe5\x9b\x9e\xe4\xba\x86\xe5\xae\x89\xe5\x85\xa8\xe9\xaa\x8c"
            "\xe8\xaf\x81\xe9\xa1\xb5\xe9\x9d\xa2\xef\xbc\x8c\xe8\xaf\xb7\xe7\xa8\x8d\xe5\x90\x8e\xe5\x86\x8d"
            "\xe8\xaf\x95"));

    server.set_default(ScriptedResponse::ok("<em>w</em>"));
    control<QPushButton>(window.get(), ui::kOneClickButton)->click();
    QTRY_COMPARE_WITH_TIMEOUT(result->toPlainText(), utf8("w\xef\xbc\x9b"), 15000);
    QCOMPARE(result->placeholderText(), QString());
  }
};

QTEST_MAIN(RunHintTest)
#include "run_hint_test.moc"
