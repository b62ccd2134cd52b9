// The batch window's summary with real widgets, against a real loopback search service: target keywords
// typed into it, the tables 目标关键词 and 词频 filtered and leading to their titles, the bar chart drawn and
// copied as a picture, everything following the batch as its answers arrive, and the workbook exported with
// the keywords as a spreadsheet program reads it.
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/bar_chart_widget.h"
#include "app/batch_summary_panel.h"
#include "app/batch_window.h"
#include "app_test_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/openpyxl.h"
#include "tests/support/searched_question.h"
#include "tests/support/temp_folder.h"
#include "text/codepage.h"
#include "window/method_runner.h"

using namespace lexomir;
using namespace lexomir::ui;
using namespace lexomir::testing;

namespace {

constexpr int kWaitMs = 30000;

// A view's rows, its cells joined by "|".
QStringList rows_of(const QTableView* view, int columns) {
  QStringList lines;
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < columns; ++column) cells << model->index(row, column).data().toString();
    lines << cells.join(QLatin1Char('|'));
  }
  return lines;
}

QStringList items_of(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

}  // namespace

class BatchSummaryTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<TempDir> folder_;
  std::atomic<int> delay_ms_{0};

  std::unique_ptr<BatchWindow> make_window() {
    auto window = std::make_unique<BatchWindow>(BatchWindowConfig{server_->host_port(), folder_->path()});
    window->answer_question = [](const QString&) { return false; };
    window->set_method(BatchMethod::kHighlight);
    window->set_delay(0);
    return window;
  }

  // Runs the titles to the end, the summary shown beside the table as a user opens it.
  std::unique_ptr<BatchWindow> answered(const QStringList& titles) {
    auto window = make_window();
    window->show();
    control<QPushButton>(window.get(), "batchSummaryToggle")->click();
    if (!window->import_lines(titles.join(QLatin1Char('\n')))) return nullptr;
    if (!window->start()) return nullptr;
    if (!QTest::qWaitFor([&] { return !window->running(); }, kWaitMs)) return nullptr;
    return window;
  }

 private slots:
  void init() {
    server_ = std::make_unique<LoopbackServer>();
    folder_ = std::make_unique<TempDir>();
    QVERIFY(server_->ok());
    delay_ms_ = 0;
    // The engine keeps 二手房 whole but cuts 二手房源 into 二手 | 房源; 坏 gets a server error.
    server_->set_handler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
      const std::string path = request.path();
      const std::optional<std::string> asked = searched_question(path);
      if (!asked) return std::nullopt;
      const std::string title = gbk_to_utf8(*asked);
      ScriptedResponse response;
      if (title == "坏") {
        response.status_line = "HTTP/1.1 500 Internal Server Error";
      } else {
        std::string page;
        if (title == "二手房出售") page = "<em>二手房</em> <em>出售</em> <em>出售</em>";
        if (title == "二手房源出售") page = "<em>二手</em> <em>房源</em> <em>出售</em>";
        if (title == "别墅出租") page = "<em>别墅</em>";
        response = ScriptedResponse::ok(utf8_to_gbk(page));
      }
      response.delay = std::chrono::milliseconds(delay_ms_.load());
      return response;
    });
  }

  void cleanup() {
    QVERIFY(QTest::qWaitFor([] { return runs_under_way() == 0; }, kWaitMs));
    server_.reset();
    folder_.reset();
  }

  void typed_keywords_fill_the_keyword_table_with_the_cuts() {
    auto window = answered({utf8("二手房出售"), utf8("二手房源出售"), utf8("别墅出租"), utf8("坏")});
    QVERIFY(window);
    BatchSummaryPanel* panel = window->summary_panel();
    QVERIFY(panel->isVisible());
    auto* box = control<QPlainTextEdit>(panel, "summaryKeywords");
    box->setFocus();
    for (const char* keyword : {"二手房", "二手房源", "房", "别墅出租", "出"}) {
      type_text(box, utf8(keyword));
      QTest::keyClick(box, Qt::Key_Return);
    }
    QTRY_COMPARE_WITH_TIMEOUT(panel->keyword_view()->model()->rowCount(), 5, kWaitMs);
    QCOMPARE(rows_of(panel->keyword_view(), 8),
             QStringList({utf8("二手房|2|1|1|0|0|二手 | 房 ×1|"), utf8("二手房源|1|0|1|0|0|二手 | 房源 ×1|"),
                          utf8("房|2|2|0|0|0||单字关键词，几乎总在某个片段之内，参考意义弱"),
                          utf8("别墅出租|1|0|1|0|0|别墅 | （出租） ×1|"),
                          utf8("出|3|2|0|1|0||单字关键词，几乎总在某个片段之内，参考意义弱")}));
    // Only the answered titles count, and the failed one is said.
    QVERIFY2(panel->note().contains(utf8("汇总了 3 个已回答的标题；1 个失败")), qPrintable(panel->note()));
    QCOMPARE(panel->keywords().size(), std::size_t{5});

    panel->keyword_view()->setCurrentIndex(panel->keyword_view()->model()->index(0, 0));
    QCOMPARE(items_of(panel->title_list(true)),
             QStringList({utf8("1. 二手房出售 —— 整词"), utf8("2. 二手房源出售 —— 被切开：二手 | 房")}));

    // A title asked with the question-keyword method has no cut, and the table says so.
    Answer asked;
    asked.method = BatchMethod::kKeywords;
    asked.question = utf8_to_gbk("坏");
    asked.report.verdict = Verdict::kOk;
    asked.words = {utf8_to_gbk("坏")};
    window->session().put_answer(3, asked);
    panel->set_keywords_text(utf8("坏"));
    QCOMPARE(rows_of(panel->keyword_view(), 6), QStringList({utf8("坏|1|0|0|0|1")}));
    panel->keyword_view()->setCurrentIndex(panel->keyword_view()->model()->index(0, 0));
    QCOMPARE(items_of(panel->title_list(true)), QStringList({utf8("4. 坏 —— 无切分（百度知道分词）")}));
  }

  void the_tables_filter_and_a_word_leads_to_its_titles() {
    auto window = answered({utf8("二手房出售"), utf8("二手房源出售"), utf8("别墅出租")});
    QVERIFY(window);
    BatchSummaryPanel* panel = window->summary_panel();
    panel->refresh_now();
    QCOMPARE(panel->word_view()->model()->rowCount(), 5);
    // 出售: two titles, three times, both as a part.
    QCOMPARE(rows_of(panel->word_view(), 7).value(0), utf8("出售|2|3|0|2|0|0"));

    panel->word_view()->setCurrentIndex(panel->word_view()->model()->index(0, 0));
    QCOMPARE(items_of(panel->title_list(false)),
             QStringList({utf8("1. 二手房出售"), utf8("2. 二手房源出售")}));
    // Double-clicked, a title finds its row in the batch's table.
    auto* list = panel->title_list(false);
    emit list->itemDoubleClicked(list->item(1));
    auto* table = control<QTableView>(window.get(), "batchTable");
    QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 1);

    panel->set_word_filter(utf8("二手"));
    QCOMPARE(rows_of(panel->word_view(), 1), QStringList({utf8("二手房"), utf8("二手")}));
    panel->set_word_filter(utf8("没有这个词"));
    QCOMPARE(panel->word_view()->model()->rowCount(), 0);
    QCOMPARE(panel->title_list(false)->count(), 0);

    panel->set_keywords_text(utf8("二手房\n别墅"));
    panel->set_keyword_filter(utf8("别"));
    QCOMPARE(rows_of(panel->keyword_view(), 1), QStringList({utf8("别墅")}));
  }

  void the_chart_paints_its_bars_and_copies_as_a_picture() {
    auto window = answered({utf8("二手房出售"), utf8("二手房源出售"), utf8("别墅出租")});
    QVERIFY(window);
    BatchSummaryPanel* panel = window->summary_panel();
    panel->set_keywords_text(utf8("二手房\n别墅"));
    BarChartWidget* chart = panel->chart();
    QCOMPARE(chart->bar_count(), std::size_t{5 + 2});
    QCOMPARE(chart->chart().sections.at(0).bars.at(0).values.label, std::string("出售"));

    chart->resize(500, chart->minimumHeight());
    const QImage drawn = chart->grab().toImage();
    QVERIFY(!drawn.isNull());
    // The first bar is drawn in the words' colour where the model puts it.
    const ChartRect bar = chart->chart().sections.at(0).bars.at(0).bar_box;
    const ChartColour expected = bar_colour(BarPart::kTitles);
    const qreal ratio = drawn.devicePixelRatio();
    QCOMPARE(drawn.pixelColor(QPoint(bar.x + bar.width / 2, bar.y + bar.height / 2) * ratio),
             QColor(expected.red, expected.green, expected.blue));

    QApplication::clipboard()->clear();
    control<QPushButton>(panel, "summaryCopyChart")->click();
    const QImage copied = QApplication::clipboard()->image();
    QVERIFY(!copied.isNull());
    QCOMPARE(copied.height(), qRound(chart->chart().height * copied.devicePixelRatio()));
    QVERIFY(copied.pixelColor(0, 0) == QColor(Qt::white));
  }

  void the_views_follow_the_batch_as_answers_arrive() {
    delay_ms_ = 300;
    auto window = make_window();
    window->show();
    control<QPushButton>(window.get(), "batchSummaryToggle")->click();
    BatchSummaryPanel* panel = window->summary_panel();
    panel->set_keywords_text(utf8("二手房"));
    QVERIFY(window->import_lines(utf8("二手房出售\n二手房源出售\n别墅出租")));
    QCOMPARE(panel->chart()->bar_count(), std::size_t{1});  // the keyword's bar, empty
    QVERIFY(window->start());
    // After the first answer, before the last: the views show a batch under way.
    QTRY_VERIFY_WITH_TIMEOUT(panel->word_view()->model()->rowCount() >= 2, kWaitMs);
    QVERIFY(window->running());
    QTRY_VERIFY_WITH_TIMEOUT(!window->running(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(panel->word_view()->model()->rowCount(), 5, kWaitMs);
    QCOMPARE(panel->chart()->bar_count(), std::size_t{5 + 1});
    QCOMPARE(rows_of(panel->keyword_view(), 4), QStringList({utf8("二手房|2|1|1")}));
    QVERIFY2(panel->note().startsWith(utf8("汇总了 3 个已回答的标题。")), qPrintable(panel->note()));

    // New titles start a new summary.
    QVERIFY(window->import_lines(utf8("别墅出租")));
    QTRY_COMPARE_WITH_TIMEOUT(panel->word_view()->model()->rowCount(), 0, kWaitMs);
  }

  void the_workbook_gains_the_keywords_sheet_with_its_chart() {
    auto window = answered({utf8("二手房出售"), utf8("二手房源出售")});
    QVERIFY(window);
    // Typed and exported at once, before the keywords would be taken on their own.
    auto* box = control<QPlainTextEdit>(window->summary_panel(), "summaryKeywords");
    box->setPlainText(utf8("二手房\n二手房源"));
    const std::string path = folder_->file("answers.xlsx");
    QVERIFY(window->export_workbook_to(QString::fromStdString(path)));
    const std::string seen = openpyxl_output(
        "for name in [\"目标关键词\", \"词频\"]:\n"
        "  ws = book[name]\n"
        "  print(name, [c.value for c in ws[1]][:6], [c.value for c in ws[2]][:6], len(ws._charts))\n",
        path);
    QCOMPARE(QString::fromStdString(seen),
             utf8("目标关键词 ['关键词', '含该词的标题', '整词', '被切开', '未命中', '无切分'] "
                  "['二手房', 2, 1, 1, 0, 0] 1\n"
                  "词频 ['词', '标题数', '次数', '整句', '部分', '扩展'] ['出售', 2, 3, 0, 2, 0] 1\n"));
  }
};

QTEST_MAIN(BatchSummaryTest)
#include "batch_summary_test.moc"
