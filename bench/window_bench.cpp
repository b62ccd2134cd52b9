// How smoothly the window keeps handling its events while a method thread fills the result box. Two loads,
// each word going through append if new as a method sends it: 20,000 Chinese words, and the words of a
// 1 MB search page of distinct same-prefix fragments (<em>w0000001</em>...). A third: the batch window
// running 500 titles against a loopback search service, its rows filling in as the answers come. A 1 ms
// timer on the window's thread notes the longest gap between two of its ticks; a frame at 60 Hz is 16 ms.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/batch_window.h"
#include "app/main_window.h"
#include "segmentation/append_if_new.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "text/batch_extract.h"

namespace {

// Two two-byte GBK characters from the first levels of the table, a different pair for every word, so that
// each is new and appended.
lexomir::TextArray chinese_words(int count) {
  constexpr int kCharacters = 39 * 94;
  lexomir::TextArray words;
  for (int n = 0; n < count; ++n) {
    lexomir::Text text;
    for (const int k : {n % kCharacters, (n % kCharacters + n / kCharacters + 1) % kCharacters}) {
      text += static_cast<char>(0xB0 + k / 94);
      text += static_cast<char>(0xA1 + k % 94);
    }
    words.push_back(text);
  }
  return words;
}

lexomir::TextArray page_words(std::size_t page_bytes) {
  lexomir::Text page;
  char fragment[32];
  for (int n = 1; page.size() + 17 <= page_bytes; ++n) {
    std::snprintf(fragment, sizeof fragment, "<em>w%07d</em>", n);
    page += fragment;
  }
  lexomir::TextArray words;
  lexomir::batch_extract(page, "<em>", "</em>", words);
  return words;
}

struct Outcome {
  double longest_gap_ms = 0;
  int long_gaps = 0;  // over 16 ms
  double seconds = 0;
  int appended = 0;
};

// With `words` empty: the window left idle for `idle_ms`, the machine's own noise floor in the same run.
Outcome fill(QApplication& application, lexomir::ui::MainWindow& window, const lexomir::TextArray& words,
             int idle_ms = 0) {
  std::shared_ptr<lexomir::WindowOperations> ops = window.operations();
  ops->set_result_text({});
  Outcome outcome;
  QElapsedTimer clock;
  qint64 last_tick = 0;
  qint64 longest_gap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest_gap = std::max(longest_gap, now - last_tick);
    if (now - last_tick > 16'000'000) ++outcome.long_gaps;
    last_tick = now;
  });

  clock.start();
  ticker.start(1);
  std::thread method([&] {
    if (idle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
    for (const lexomir::Text& word : words) {
      outcome.appended += lexomir::append_if_new(*ops, word) ? 1 : 0;
    }
    // The last words shown, as the user would see them, before the clock stops.
    QMetaObject::invokeMethod(
        &application, [] { QApplication::exit(); }, Qt::QueuedConnection);
  });
  QApplication::exec();
  method.join();
  outcome.longest_gap_ms = static_cast<double>(longest_gap) / 1e6;
  outcome.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  return outcome;
}

// The batch window asking 500 titles, four at once and without a pause, of a loopback service that
// highlights each title and a part of it, until every row holds its answer.
Outcome run_batch_window(QApplication& application) {
  using lexomir::testing::LoopbackServer;
  using lexomir::testing::ScriptedResponse;
  LoopbackServer server;
  lexomir::testing::TempDir folder;
  Outcome outcome;
  if (!server.ok() || !folder.ok()) return outcome;
  // GBK of 北京大学 and 北京.
  server.set_default(
      ScriptedResponse::ok("<em>\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7</em> <em>\xB1\xB1\xBE\xA9</em>"));
  lexomir::ui::BatchWindow window({server.host_port(), folder.path()});
  window.set_method(lexomir::BatchMethod::kHighlight);
  window.set_delay(0);
  window.set_jobs(4);
  window.show();
  // Fonts are found as the first rows and cuts are drawn: a short batch before the clock starts, as the main
  // window's first text is laid out before its runs.
  window.import_lines(QStringLiteral("北京大学图书馆\n开放时间"));
  window.start();
  QTimer ready;
  QObject::connect(&ready, &QTimer::timeout, [&] {
    if (!window.running()) QApplication::exit();
  });
  ready.start(50);
  QApplication::exec();
  ready.stop();
  QTimer::singleShot(300, [] { QApplication::exit(); });
  QApplication::exec();
  QStringList titles;
  for (int i = 1; i <= 500; ++i) titles << QStringLiteral("北京大学第%1号图书馆开放时间").arg(i);
  window.import_lines(titles.join('\n'));

  QElapsedTimer clock;
  qint64 last_tick = 0;
  qint64 longest_gap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest_gap = std::max(longest_gap, now - last_tick);
    if (now - last_tick > 16'000'000) ++outcome.long_gaps;
    last_tick = now;
    if (window.model().answered() >= 500 && !window.running()) QApplication::exit();
  });
  clock.start();
  ticker.start(1);
  window.start();
  QApplication::exec();
  outcome.longest_gap_ms = static_cast<double>(longest_gap) / 1e6;
  outcome.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  outcome.appended = window.model().answered();
  (void)application;
  return outcome;
}

// Peak resident memory of this process so far, in MB (VmHWM: the high-water mark the kernel keeps).
long peak_rss_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Runs the window's event loop until done() says so (asked at every tick of a 1 ms timer), and gives the
// longest gap between two ticks, in ms; at is when done() first said so, in seconds from the start.
double longest_gap_until(const std::function<bool()>& done, double& at) {
  QElapsedTimer clock;
  qint64 last_tick = 0, longest_gap = 0, done_at = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest_gap = std::max(longest_gap, now - last_tick);
    last_tick = now;
    if (done_at == 0 && done()) done_at = now;
    // The table is laid out and painted after the rows come: a few frames more belong to the import.
    if (done_at > 0 && now - done_at > 300'000'000) QApplication::exit();
  });
  clock.start();
  ticker.start(1);
  QApplication::exec();
  at = static_cast<double>(done_at) / 1e9;
  return static_cast<double>(longest_gap) / 1e6;
}

// The batch window importing a workbook as the import button does (read off the window's thread, the rows
// handed to the table), until every row is in the table; with everything, the same rows then exported to a
// workbook and kept as the batch a run starts from, each timed on its own. One line: import seconds, peak
// MB after the import, longest event gap in ms during it, the same gap over a second of the idle window
// just before, rows, export seconds, kept batch seconds, peak MB at the end.
int import_workbook(const QString& path, bool everything) {
  lexomir::testing::TempDir folder;
  if (!folder.ok()) return 1;
  lexomir::ui::BatchWindow window({"127.0.0.1:9", folder.path()});
  window.answer_question = [](const QString&) { return false; };
  window.show();
  double at = 0;
  QElapsedTimer idle;
  idle.start();
  const double idle_gap = longest_gap_until([&] { return idle.elapsed() > 700; }, at);

  window.open_file(path);
  const double gap = longest_gap_until(
      [&] {
        const auto& model = window.model();
        const bool shown =
            !model.rows().empty() && static_cast<std::size_t>(model.rowCount()) == model.rows().size();
        return shown || window.note().contains(QStringLiteral("无法导入"));
      },
      at);
  const double import_seconds = at;
  const long import_peak = peak_rss_mb();
  const std::size_t rows = window.model().rows().size();

  double export_seconds = 0, kept_seconds = 0;
  bool exported = true, kept = true;
  if (everything) {
    QElapsedTimer step;
    step.start();
    exported = window.export_workbook_to(QString::fromStdString(folder.file("out.xlsx")));
    export_seconds = static_cast<double>(step.nsecsElapsed()) / 1e9;
    step.restart();
    std::string error;
    kept = window.keep().write(window.model().rows(), lexomir::ui::BatchChoices{}, error);
    kept_seconds = static_cast<double>(step.nsecsElapsed()) / 1e9;
  }
  std::printf("%.3f %ld %.1f %.1f %zu %.3f %.3f %ld\n", import_seconds, import_peak, gap, idle_gap, rows,
              export_seconds, kept_seconds, peak_rss_mb());
  return rows > 0 && exported && kept ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // "import FILE": import, export and keep; "import-only FILE": the import alone.
  if (argc == 3 && (std::string(argv[1]) == "import" || std::string(argv[1]) == "import-only")) {
    return import_workbook(QString::fromLocal8Bit(argv[2]), std::string(argv[1]) == "import");
  }
  lexomir::ui::MainWindow window(lexomir::ui::MethodSet{});
  window.show();
  // Fonts are found and loaded when the first text is laid out: once per program, not part of a run.
  window.operations()->append_result_text("\xB0\xA1");
  QTimer::singleShot(100, [] { QApplication::exit(); });
  QApplication::exec();

  const Outcome idle = fill(application, window, {}, 2000);
  std::printf("window: idle for 2 s: longest event gap %.1f ms, %d gaps over 16 ms\n", idle.longest_gap_ms,
              idle.long_gaps);
  const Outcome words = fill(application, window, chinese_words(20000));
  std::printf("window: 20,000 words: longest event gap %.1f ms, %d gaps over 16 ms, %.2f s, %d appended\n",
              words.longest_gap_ms, words.long_gaps, words.seconds, words.appended);
  const lexomir::TextArray fragments = page_words(1 << 20);
  const Outcome page = fill(application, window, fragments);
  std::printf(
      "window: 1 MB page, %zu fragments: longest event gap %.1f ms, %d gaps over 16 ms, %.2f s, %d "
      "appended\n",
      fragments.size(), page.longest_gap_ms, page.long_gaps, page.seconds, page.appended);
  const Outcome batch = run_batch_window(application);
  std::printf(
      "window: batch of 500 titles: longest event gap %.1f ms, %d gaps over 16 ms, %.2f s, %d answered\n",
      batch.longest_gap_ms, batch.long_gaps, batch.seconds, batch.appended);
  std::printf(
      "window: longest event gap %.1f ms (20,000 words), %.1f ms (1 MB page), %.1f ms (batch of 500), %.1f "
      "ms "
      "idle\n",
      words.longest_gap_ms, page.longest_gap_ms, batch.longest_gap_ms, idle.longest_gap_ms);
  return words.appended > 0 && page.appended > 0 && batch.appended == 500 ? 0 : 1;
}
