// A run that leaves no words says why as the result box's grey hint, against a real loopback service; the
// hint is no part of the result, and it goes when the box is cleared or the next run starts.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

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
  std::unique_ptr<ui::MainWindow> run_against(const std::string& host) {
    SearchService service;
    service.host = host;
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

  void verification_page_says_so_and_goes_with_the_next_run() {
    LoopbackServer server;
    QVERIFY(server.ok());
    server.set_default(ScriptedResponse::ok(kCheckPage));
    const auto window = run_against(server.host_port());
    QVERIFY(window);
    auto* result = control<QPlainTextEdit>(window.get(), ui::kResultBox);
    // 百度返回了安全验证页面，请稍后再试或换一个代理
    QCOMPARE(
        result->placeholderText(),
        utf8(
            "\xe7\x99\xbe\xe5\xba\xa6\xe8\xbf\x94\xe5\x9b\x9e\xe4\xba\x86\xe5\xae\x89\xe5\x85\xa8\xe9\xaa\x8c"
            "\xe8\xaf\x81\xe9\xa1\xb5\xe9\x9d\xa2\xef\xbc\x8c\xe8\xaf\xb7\xe7\xa8\x8d\xe5\x90\x8e\xe5\x86\x8d"
            "\xe8\xaf\x95\xe6\x88\x96\xe6\x8d\xa2\xe4\xb8\x80\xe4\xb8\xaa\xe4\xbb\xa3\xe7\x90\x86"));

    server.set_default(ScriptedResponse::ok("<em>w</em>"));
    control<QPushButton>(window.get(), ui::kOneClickButton)->click();
    QTRY_COMPARE_WITH_TIMEOUT(result->toPlainText(), utf8("w\xef\xbc\x9b"), 15000);
    QCOMPARE(result->placeholderText(), QString());
  }
};

QTEST_MAIN(RunHintTest)
#include "run_hint_test.moc"
