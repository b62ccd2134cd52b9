// How the batch window looks to a user, with real widgets on the offscreen platform: where its file dialogs
// start, a status column that shows the reason, rows that cost nothing however many or however long, and a
// table that follows the row being asked until the user scrolls away.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/batch_table.h"
#include "app/batch_window.h"
#include "app/row_follower.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "window/method_runner.h"

using namespace lexomir;
using namespace lexomir::ui;
using namespace lexomir::testing;

namespace {

constexpr int kWaitMs = 30000;

struct DialogSeen {
  QString directory;
  QString suggested;  // the file the dialog came up with
};

// Presses the button and answers the file dialog it opens: picks file, or cancels when file is empty.
DialogSeen through_dialog(QPushButton* button, const QString& file) {
  DialogSeen seen;
  bool answered = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || answered) return;
    answered = true;
    seen.directory = dialog->directory().absolutePath();
    seen.suggested = dialog->selectedFiles().value(0);
    if (file.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(file);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it, its base does not
    }
  });
  poll.start();
  button->click();
  return seen;
}

bool row_in_sight(QTableView* table, int row) {
  const int top = table->verticalHeader()->sectionViewportPosition(row);
  return top >= 0 && top + table->verticalHeader()->sectionSize(row) <= table->viewport()->height();
}


// The batch window's table as the window builds it (its style, and following the asked row), over rows of its
// own, so that a test can set rows and asked rows as a run would without a run.
struct ShownRows {
  BatchRows rows;
  BatchModel model{rows};
  QTableView table;
  ShownRows() {
    table.setModel(&model);
    style_batch_table(&table);
    new RowFollower(&table, [this](int row) {
      return row < static_cast<int>(rows.rows().size()) &&
             rows.rows()[static_cast<std::size_t>(row)].state == RowState::kAsking;
    });
  }
  void set_titles(std::vector<std::string> titles) {
    rows.set_titles(std::move(titles));
    model.reset();
  }
  void set_asking(std::size_t row) {
    rows.set_asking(row);
    model.changed(row, row);
  }
};

}  // namespace

class BatchWindowViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> folder_;

  std::unique_ptr<BatchWindow> make_window(const std::string& host = "127.0.0.1:9") {
    BatchWindowConfig config{host, folder_->file("data"), folder_->file("文档")};
    auto window = std::make_unique<BatchWindow>(config);
    window->answer_question = [](const QString&) { return false; };
    window->set_method(BatchMethod::kHighlight);
    window->set_delay(0);
    return window;
  }

  static QTableView* table_of(QWidget* window) {
    return window->findChild<QTableView*>(QStringLiteral("batchTable"));
  }

 private slots:
  void init() {
    folder_ = std::make_unique<TempDir>();
    std::filesystem::create_directories(folder_->file("文档"));
    std::filesystem::create_directories(folder_->file("客户"));
  }

  void cleanup() {
    QVERIFY(QTest::qWaitFor([] { return runs_under_way() == 0; }, kWaitMs));
    folder_.reset();
  }

  void dialogs_start_in_documents_then_where_the_user_went() {
    const QString documents = QString::fromStdString(folder_->file("文档"));
    const QString elsewhere = QString::fromStdString(folder_->file("客户"));
    {
      auto window = make_window();
      QVERIFY(window->import_lines(QStringLiteral("北京大学\n图书馆\n")));
      auto* csv = window->findChild<QPushButton*>(QStringLiteral("batchExportCsv"));
      const DialogSeen first = through_dialog(csv, elsewhere + QStringLiteral("/结果.csv"));
      QCOMPARE(first.directory, documents);
      QCOMPARE(first.suggested, documents + QStringLiteral("/分词结果.csv"));
      QVERIFY(QFile::exists(elsewhere + QStringLiteral("/结果.csv")));

      auto* import = window->findChild<QPushButton*>(QStringLiteral("batchImport"));
      QCOMPARE(through_dialog(import, QString()).directory, elsewhere);
    }
    // The next window, as after a restart, starts where the user last went.
    auto window = make_window();
    QVERIFY(window->import_lines(QStringLiteral("北京大学\n")));
    auto* xlsx = window->findChild<QPushButton*>(QStringLiteral("batchExportXlsx"));
    const DialogSeen next = through_dialog(xlsx, QString());
    QCOMPARE(next.directory, elsewhere);
    QCOMPARE(next.suggested, elsewhere + QStringLiteral("/分词结果.xlsx"));
  }

  void the_status_column_shows_a_reason_whole() {
    // Nothing listens on the discard port: each title fails with the reason a user meets most.
    auto window = make_window("127.0.0.1:9");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->import_lines(QStringLiteral("北京大学\n")));
    QVERIFY(window->start());
    QVERIFY(QTest::qWaitFor([&] { return !window->running(); }, kWaitMs));
    const QModelIndex status = window->model().index(0, BatchModel::kStatus);
    const QString reason = status.data(Qt::DisplayRole).toString();
    QVERIFY2(reason.startsWith(QStringLiteral("失败：")), qPrintable(reason));
    QCOMPARE(status.data(Qt::ToolTipRole).toString(), reason);
    QTableView* table = table_of(window.get());
    const int needed = table->fontMetrics().horizontalAdvance(reason) + 8;
    QVERIFY2(table->columnWidth(BatchModel::kStatus) >= needed,
             qPrintable(QStringLiteral("%1 < %2: %3")
                            .arg(table->columnWidth(BatchModel::kStatus))
                            .arg(needed)
                            .arg(reason)));
  }

  void a_million_rows_and_a_cell_of_megabytes_cost_a_screenful() {
    auto window = make_window();
    QCOMPARE(table_of(window.get())->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    ShownRows shown_rows;
    shown_rows.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown_rows.table));
    QTableView* table = &shown_rows.table;

    std::vector<std::string> titles(1000000, "北京大学图书馆");
    titles[1] = std::string(20000000, 'x');  // kept whole by an older build: never cut on the way in
    QElapsedTimer clock;
    clock.start();
    shown_rows.set_titles(std::move(titles));
    const qint64 rows_made = clock.restart();
    // The table takes the rows a step at a time.
    QTRY_COMPARE_WITH_TIMEOUT(shown_rows.model.rowCount(), 1000000, kWaitMs);
    table->grab();  // lays out and paints the screenful shown
    table->scrollToBottom();
    table->grab();
    table->scrollToTop();
    table->grab();
    qInfo(
        "1,000,000 rows with a 20,000,000-character cell: rows made in %lld ms, shown and scrolled through "
        "in %lld ms",
        static_cast<long long>(rows_made), static_cast<long long>(clock.elapsed()));
    QCOMPARE(table->verticalHeader()->length(), 1000000 * table->verticalHeader()->defaultSectionSize());
    const QString shown = shown_rows.model.index(1, BatchModel::kTitle).data(Qt::DisplayRole).toString();
    QVERIFY(shown.size() <= 4001);
    QVERIFY(shown.endsWith(QChar(0x2026)));
  }

  void the_table_follows_the_asked_row_until_the_user_scrolls_away() {
    ShownRows shown_rows;
    QTableView* table = &shown_rows.table;
    table->resize(900, 300);
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table));
    std::vector<std::string> titles;
    for (int i = 0; i < 300; ++i) titles.push_back("标题" + std::to_string(i));
    shown_rows.set_titles(std::move(titles));

    shown_rows.set_asking(150);
    QVERIFY(row_in_sight(table, 150));
    // The user scrolls up to read: the next rows asked leave the table where the user put it.
    table->verticalScrollBar()->setValue(0);
    shown_rows.set_asking(151);
    shown_rows.set_asking(152);
    QCOMPARE(table->verticalScrollBar()->value(), 0);
    QVERIFY(!row_in_sight(table, 152));
    // Back at the row asked last: followed again.
    table->scrollTo(shown_rows.model.index(152, 0));
    shown_rows.set_asking(200);
    QVERIFY(row_in_sight(table, 200));
    // A new list is followed from its start.
    table->verticalScrollBar()->setValue(0);
    shown_rows.set_titles(std::vector<std::string>(300, "北京"));
    shown_rows.set_asking(250);
    QVERIFY(row_in_sight(table, 250));
  }

  void a_run_keeps_its_last_asked_row_in_sight() {
    LoopbackServer server;
    QVERIFY(server.ok());
    server.set_handler([](const RecordedRequest&) -> std::optional<ScriptedResponse> {
      return ScriptedResponse::ok("<em>x</em>");
    });
    auto window = make_window(server.host_port());
    window->resize(900, 300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QStringList titles;
    for (int i = 0; i < 60; ++i) titles << QStringLiteral("北京大学%1").arg(i);
    QVERIFY(window->import_lines(titles.join(QLatin1Char('\n'))));
    window->set_jobs(1);
    QVERIFY(window->start());
    QVERIFY(QTest::qWaitFor([&] { return !window->running(); }, kWaitMs));
    QVERIFY(row_in_sight(table_of(window.get()), 59));
  }
};

QTEST_MAIN(BatchWindowViewTest)
#include "batch_window_view_test.moc"
