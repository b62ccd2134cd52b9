// The batch window's model and buttons against a real loopback search service: titles from every kind of
// file, rows filled in as answers come, pause, stop, retry, going on after the window was closed, and the
// answers exported.
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <csignal>
#include <fstream>

#include "app/batch_window.h"
#include "app/gbk_string.h"
#include "batch/csv_writer.h"
#include "tests/support/loopback_server.h"
#include "tests/support/searched_question.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_folder.h"
#include "window/batch_export.h"
#include "window/method_runner.h"
#include "workbook/workbook_reader.h"
#include "workbook/workbook_writer.h"

using namespace lexomir;
using namespace lexomir::ui;
using namespace lexomir::testing;

namespace {

constexpr int kWaitMs = 30000;

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

QStringList titles_of(BatchWindow& window) {
  QStringList titles;
  for (const BatchRow& row : window.model().rows()) titles << QString::fromStdString(row.title);
  return titles;
}

QString cell(BatchWindow& window, int row, int column) {
  return window.model().data(window.model().index(row, column), Qt::DisplayRole).toString();
}

QStringList numbered_titles(int count) {
  QStringList titles;
  for (int i = 1; i <= count; ++i) titles << QStringLiteral("北京大学%1").arg(i);
  return titles;
}

}  // namespace

class BatchWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<TempDir> folder_;
  std::atomic<int> delay_ms_{0};
  std::atomic<bool> fail_bad_{true};

  std::unique_ptr<BatchWindow> make_window() {
    auto window = std::make_unique<BatchWindow>(BatchWindowConfig{server_->host_port(), folder_->path()});
    window->answer_question = [](const QString&) { return true; };
    window->set_method(BatchMethod::kHighlight);
    window->set_delay(0);
    return window;
  }

  // Waits for the run to end, as the user would for the buttons to come back.
  static bool settled(BatchWindow& window) {
    return QTest::qWaitFor([&] { return !window.running(); }, kWaitMs);
  }

 private slots:
  void init() {
    server_ = std::make_unique<LoopbackServer>();
    folder_ = std::make_unique<TempDir>();
    QVERIFY(server_->ok());
    delay_ms_ = 0;
    fail_bad_ = true;
    // Each search page highlights the whole title once and its first character twice: the result keeps only
    // the title, the cut shows all three. The title "坏" gets a server error while fail_bad_ holds.
    server_->set_handler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
      const std::string path = request.path();
      const std::optional<std::string> asked = searched_question(path);
      if (!asked) return std::nullopt;
      const std::string question = *asked;
      // lexomir-cli's question gets what the test queued for it.
      if (question == "q") return std::nullopt;
      ScriptedResponse response;
      if (question == "\xBB\xB5" && fail_bad_) {
        response.status_line = "HTTP/1.1 500 Internal Server Error";
      } else {
        const std::string first = question.substr(0, 2);
        response =
            ScriptedResponse::ok("<em>" + question + "</em>, <em>" + first + "</em> <em>" + first + "</em>");
      }
      response.delay = std::chrono::milliseconds(delay_ms_.load());
      return response;
    });
  }

  void cleanup() {
    // Runs let go by a closed window end on their own; none may outlive its server.
    QVERIFY(QTest::qWaitFor([] { return runs_under_way() == 0; }, kWaitMs));
    server_.reset();
    folder_.reset();
  }

  void imports_every_kind_of_file_and_says_its_encoding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    const QString text = QStringLiteral("北京大学\r\n\r\n  \n图书馆 开放时间\n");
    QTest::newRow("utf-8") << "t.txt" << text.toUtf8() << "UTF-8";
    QTest::newRow("utf-8 with bom") << "t.txt"
                                    << "\xEF\xBB\xBF" + text.toUtf8() << "UTF-8 with BOM";
    QByteArray gbk = QByteArray::fromStdString(to_gbk(text));
    QTest::newRow("gbk") << "t.txt" << gbk << "GBK";
    QByteArray utf16("\xFF\xFE", 2);
    utf16 += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("utf-16le") << "t.txt" << utf16 << "UTF-16LE";
    // CSV: the first field of each row, quotes and all; a header row is a title like any other.
    QTest::newRow("csv in gbk") << "t.csv"
                                << QByteArray::fromStdString(to_gbk(
                                       QStringLiteral("北京大学,1\r\n\"图书馆 开放时间\",\"a,b\"\r\n")))
                                << "GBK";
  }

  void imports_every_kind_of_file_and_says_its_encoding() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    write_file(folder_->file(name.toStdString()), bytes.toStdString());
    auto window = make_window();
    QVERIFY(window->import_file(QString::fromStdString(folder_->file(name.toStdString()))));
    QCOMPARE(titles_of(*window),
             QStringList({QStringLiteral("北京大学"), QStringLiteral("图书馆 开放时间")}));
    QVERIFY2(window->note().contains(QStringLiteral("（文件编码：") + encoding + QStringLiteral("）")),
             qPrintable(window->note()));
  }

  void imports_a_workbook_column_of_the_users_choice() {
    const std::string path = folder_->file("titles.xlsx");
    WorkbookSheet sheet{"Sheet1", {"编号", "标题"}, {}};
    sheet.rows.push_back({WorkbookCell::of_number(1), "北京大学"});
    sheet.rows.push_back({WorkbookCell::of_number(2), "=图书馆"});
    QVERIFY(write_workbook(path, {sheet}).ok);
    auto window = make_window();
    QVERIFY(window->import_file(QString::fromStdString(path)));
    // The header row names the titles' column and is not a title itself.
    QCOMPARE(titles_of(*window), QStringList({"北京大学", "=图书馆"}));
    QVERIFY(window->import_file(QString::fromStdString(path), 0));
    QCOMPARE(titles_of(*window), QStringList({"1", "2"}));

    write_file(folder_->file("broken.xlsx"), "PK not really");
    QVERIFY(!window->import_file(QString::fromStdString(folder_->file("broken.xlsx"))));
    QCOMPARE(titles_of(*window).size(), 2);  // a failed import leaves the list as it was
  }

  void pasted_lines_are_titles() {
    auto window = make_window();
    QApplication::clipboard()->setText(QStringLiteral("北京\r\n\n大学\n"));
    window->paste_titles();
    QCOMPARE(titles_of(*window), QStringList({"北京", "大学"}));
  }

  // Rows fill in as answers come: the result keeps the title alone, the cut shows every fragment with its
  // tier and count, and a failure shows in the status without touching the result. Retry asks the failed
  // ones again, and only them.
  void rows_fill_in_and_failed_ones_are_retried() {
    auto window = make_window();
    window->set_jobs(2);
    QVERIFY(window->import_lines(QStringLiteral("北京大学\n坏\n图书馆\n")));
    QVERIFY(window->start());
    QVERIFY(settled(*window));
    QCOMPARE(window->model().answered(), 3);
    QCOMPARE(cell(*window, 0, BatchModel::kResult), QStringLiteral("北京大学；"));
    QCOMPARE(cell(*window, 0, BatchModel::kCut), QStringLiteral("北京大学〔整〕×1  北〔分〕×2"));
    QCOMPARE(cell(*window, 0, BatchModel::kStatus), QStringLiteral("完成"));
    QCOMPARE(cell(*window, 1, BatchModel::kResult), QString());
    QVERIFY2(cell(*window, 1, BatchModel::kStatus)
                 .startsWith(QStringLiteral("失败：搜索页返回了错误（HTTP 500）")),
             qPrintable(cell(*window, 1, BatchModel::kStatus)));
    QCOMPARE(window->model().failed(), 1);
    QVERIFY(window->progress_text().startsWith(QStringLiteral("已完成 3 / 3")));

    fail_bad_ = false;
    server_->clear_requests();
    QVERIFY(window->retry_failed());
    QVERIFY(settled(*window));
    QCOMPARE(server_->request_count(), std::size_t{1});
    QCOMPARE(cell(*window, 1, BatchModel::kStatus), QStringLiteral("完成"));
    QCOMPARE(window->model().failed(), 0);

    // Copy of the selected rows, as tab-separated cells.
    auto* table = window->findChild<QTableView*>(QStringLiteral("batchTable"));
    QVERIFY(table);
    table->selectRow(0);
    window->copy_selected();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("北京大学\t北京大学；\t北京大学〔整〕×1  北〔分〕×2\t完成\n"));
  }

  void pause_waits_and_goes_on_stop_leaves_the_rest() {
    auto window = make_window();
    delay_ms_ = 150;
    QVERIFY(window->import_lines(numbered_titles(8).join('\n')));
    QVERIFY(window->start());
    QVERIFY(QTest::qWaitFor([&] { return window->model().answered() >= 1; }, kWaitMs));
    window->pause_or_go_on();
    QVERIFY(settled(*window));
    const int paused_at = window->model().answered();
    QVERIFY(paused_at < 8);
    QVERIFY(window->note().startsWith(QStringLiteral("已暂停")));
    QCOMPARE(window->model().rows().back().state, RowState::kWaiting);
    // Nothing more is asked while paused: the run's thread has ended, so nothing is left that could ask.
    QVERIFY(QTest::qWaitFor([] { return ui::runs_under_way() == 0; }, kWaitMs));
    QCoreApplication::processEvents();
    QCOMPARE(window->model().answered(), paused_at);

    window->pause_or_go_on();  // 继续
    QVERIFY(window->running());
    QVERIFY(QTest::qWaitFor([&] { return window->model().answered() > paused_at; }, kWaitMs));
    window->stop();
    QVERIFY(settled(*window));
    const int stopped_at = window->model().answered();
    QVERIFY(stopped_at < 8);
    QCOMPARE(window->model().rows().back().state, RowState::kStopped);
    QCOMPARE(cell(*window, 7, BatchModel::kStatus), QStringLiteral("已停止，未分词"));

    delay_ms_ = 0;
    QVERIFY(window->start());  // what was left
    QVERIFY(settled(*window));
    QCOMPARE(window->model().answered(), 8);
  }

  // Closing mid-batch keeps what was answered; the next window offers to go on and asks only the rest.
  void a_closed_batch_goes_on_in_the_next_window() {
    {
      auto window = make_window();
      delay_ms_ = 200;
      QVERIFY(window->import_lines(numbered_titles(10).join('\n')));
      QVERIFY(window->start());
      QVERIFY(QTest::qWaitFor([&] { return window->model().answered() >= 2; }, kWaitMs));
      window->close();
    }
    QVERIFY(QTest::qWaitFor([] { return runs_under_way() == 0; }, kWaitMs));
    delay_ms_ = 0;
    server_->clear_requests();

    auto window = make_window();
    QString question;
    window->answer_question = [&](const QString& asked) {
      question = asked;
      return true;
    };
    QVERIFY(window->offer_kept_batch());
    // The question says how many are left and the method the batch goes on with.
    const QRegularExpression left(
        QStringLiteral("还有 (\\d+) 个标题（共 10 个）没有完成，要用百度搜索分词继续吗？"));
    const QRegularExpressionMatch match = left.match(question);
    QVERIFY2(match.hasMatch(), qPrintable(question));
    const std::size_t offered = match.captured(1).toULong();
    QVERIFY(offered >= 1 && offered <= 8);
    QCOMPARE(window->model().rows().size(), std::size_t{10});
    // The answers kept show as they did, cut included.
    QCOMPARE(cell(*window, 0, BatchModel::kCut), QStringLiteral("北京大学1〔整〕×1  北〔分〕×2"));
    QVERIFY(settled(*window));
    QCOMPARE(window->model().answered(), 10);
    QCOMPARE(server_->request_count(), offered);

    // Finished: nothing more to offer.
    auto later = make_window();
    later->answer_question = [](const QString&) -> bool { qFatal("offered a finished batch"); };
    QVERIFY(!later->offer_kept_batch());
  }

  // Closing mid-run asks; No keeps the window and its run, Yes closes it and keeps the batch.
  void closing_mid_run_asks_first() {
    auto window = make_window();
    delay_ms_ = 200;
    QVERIFY(window->import_lines(numbered_titles(4).join('\n')));
    window->show();
    QVERIFY(window->start());
    QString asked;
    window->answer_question = [&](const QString& question) {
      asked = question;
      return false;
    };
    QVERIFY(!window->close());
    QVERIFY2(asked.contains(QStringLiteral("要关闭窗口吗？")), qPrintable(asked));
    QVERIFY(window->isVisible());
    QVERIFY(window->running());
    window->answer_question = [](const QString&) { return true; };
    QVERIFY(window->close());
  }

  void exports_a_workbook_and_lexomir_clis_csv() {
    auto window = make_window();
    QVERIFY(window->import_lines(QStringLiteral("北京大学\n坏\n")));
    QVERIFY(window->start());
    QVERIFY(settled(*window));

    const std::string xlsx = folder_->file("out.xlsx");
    QVERIFY(window->export_workbook_to(QString::fromStdString(xlsx)));
    std::string error;
    const std::optional<Worksheet> titles = read_first_worksheet(xlsx, error);
    QVERIFY2(titles, error.c_str());
    QCOMPARE(titles->name, std::string("标题"));
    QCOMPARE(column_texts(*titles, 0), (std::vector<std::string>{"标题", "北京大学", "坏"}));
    QCOMPARE(column_texts(*titles, 2), (std::vector<std::string>{"切分", "北京大学〔整〕×1  北〔分〕×2"}));

    const std::vector<WorkbookSheet> sheets = batch_sheets(window->model().rows());
    QCOMPARE(sheets.size(), std::size_t{3});
    QCOMPARE(sheets[1].rows.size(), std::size_t{3});  // the word, and the two fragments
    QCOMPARE(sheets[1].rows[2][1].text, std::string("北"));
    QCOMPARE(sheets[1].rows[2][3].number.value_or(0), 2.0);
    QCOMPARE(sheets[1].rows[2][4].text, std::string("部分"));
    // 词频: only the answered title counts; 北, highlighted twice, before 北京大学.
    QCOMPARE(sheets[2].name, std::string("词频"));
    QCOMPARE(sheets[2].rows.size(), std::size_t{2});
    QCOMPARE(sheets[2].rows[0][0].text, std::string("北"));
    QCOMPARE(sheets[2].rows[0][2].number.value_or(0), 2.0);
    QVERIFY(sheets[2].chart.has_value());

    const std::string csv = folder_->file("out.csv");
    QVERIFY(window->export_csv_to(QString::fromStdString(csv)));
    std::ifstream in(csv, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QCOMPARE(content, std::string("\xEF\xBB\xBF") + CsvWriter::kHeader +
                          "1,北京大学,ok,highlight,北京大学,1,whole,1\r\n2,坏,http_error,highlight,,,,1\r\n");
  }

  // A kept batch belongs to one window: a second window neither offers it nor writes over it, and the
  // first one's batch is there to go on with once the first has closed.
  void a_kept_batch_belongs_to_one_window() {
    {
      auto first = make_window();
      delay_ms_ = 200;
      QVERIFY(first->import_lines(numbered_titles(6).join('\n')));
      QVERIFY(first->start());
      QVERIFY(QTest::qWaitFor([&] { return first->model().answered() >= 1; }, kWaitMs));

      auto second = make_window();
      second->answer_question = [](const QString&) -> bool { qFatal("offered another window's batch"); };
      QVERIFY(!second->offer_kept_batch());
      QVERIFY(second->import_lines(QStringLiteral("上海\n")));
      QVERIFY(second->start());
      QVERIFY(settled(*second));
      QCOMPARE(second->model().answered(), 1);
      std::ifstream in(second->keep().titles_path(), std::ios::binary);
      const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      QVERIFY2(kept.find("北京大学6") != std::string::npos && kept.find("上海") == std::string::npos,
               kept.c_str());
      first->close();
    }
    QVERIFY(QTest::qWaitFor([] { return runs_under_way() == 0; }, kWaitMs));
    delay_ms_ = 0;
    auto later = make_window();
    QVERIFY(later->offer_kept_batch());
    QCOMPARE(later->model().rows().size(), std::size_t{6});
    QVERIFY(settled(*later));
  }

  // While lexomir-cli writes a file, the window's exports leave it to it and say that it is in use.
  void export_leaves_a_file_in_use_alone() {
    auto window = make_window();
    QVERIFY(window->import_lines(QStringLiteral("北京大学\n")));
    QVERIFY(window->start());
    QVERIFY(settled(*window));

    const std::string shared = folder_->file("shared.csv");
    server_->clear_requests();
    server_->enqueue(ScriptedResponse::hang());
    const std::string host = server_->host_port();
    ProgramRun run;
    run.args = {LEXOMIR_CLI_PROGRAM, "--host",   host,  "--delay", "0", "-m",
                "highlight",         "--format", "csv", "-o"};
    run.args.push_back(shared);
    run.args.push_back("q");
    Child cli(run);
    QVERIFY2(cli.started(), cli.start_error().c_str());
    QVERIFY(server_->wait_for_requests(1));
    std::ifstream in(shared, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    QVERIFY(!window->export_csv_to(QString::fromStdString(shared)));
    QVERIFY2(window->note().contains(QStringLiteral("正被另一个程序")), qPrintable(window->note()));
    QVERIFY(!window->export_workbook_to(QString::fromStdString(shared)));
    QVERIFY2(window->note().startsWith(QStringLiteral("无法导出 Excel 文件")) &&
                 window->note().contains(QStringLiteral("正被另一个程序")),
             qPrintable(window->note()));
    std::ifstream again(shared, std::ios::binary);
    QCOMPARE(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), held);

    cli.signal(SIGKILL);
    cli.finish();
    QVERIFY(!cli.timed_out());
    QVERIFY(window->export_csv_to(QString::fromStdString(shared)));
  }

  // A batch of many rows reaches the table a step at a time, so that no step holds the window; answers to
  // rows not shown yet are kept and shown when the rows come, and a new batch stops the old one's steps.
  void a_large_batch_reaches_the_table_in_steps() {
    BatchRows rows;
    BatchModel model(rows);
    QTableView view;
    view.setModel(&model);
    view.show();
    rows.set_titles(std::vector<std::string>(120000, "北京大学"));
    model.reset();
    QVERIFY(model.rowCount() < 120000);
    Answer answer;
    answer.report.verdict = Verdict::kOk;
    rows.set_answer(119999, answer);
    model.changed(119999, 119999);
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 120000, kWaitMs);
    QCOMPARE(model.answered(), 1);
    QCOMPARE(model.data(model.index(119999, BatchModel::kStatus), Qt::DisplayRole).toString(),
             QStringLiteral("完成"));

    rows.set_titles(std::vector<std::string>(120000, "上海"));
    model.reset();
    rows.set_titles({"天津", "重庆"});
    model.reset();
    // The steps the longer batches left queued run, and find they are no longer the batch's.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rows().size(), std::size_t{2});
  }
};

QTEST_MAIN(BatchWindowTest)
#include "batch_window_test.moc"
