// The batch session without a search service: a batch kept by an older build, the kept settings' record,
// and what copy puts on the clipboard.
#include <gtest/gtest.h>

#include <fstream>

#include "batch/jsonl_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/window/batch_test_view.h"
#include "text/codepage.h"
#include "window/batch_keep.h"
#include "window/batch_session.h"
#include "window/method_runner.h"

namespace lexomir::ui {
namespace {

using lexomir::testing::TempDir;

// A batch kept by a build that did not keep its settings: its titles and answers come back, the boxes show
// the defaults for the user to check, the note says so, and nothing starts.
TEST(BatchSession, AnOlderKeptBatchIsShownWithItsSettingsToCheck) {
  TempDir folder;
  ASSERT_TRUE(folder.ok());
  const BatchKeep keep(folder.path());
  {
    std::ofstream(keep.titles_path(), std::ios::binary) << "北京\n上海\n北京\n广州\n";
    // The older journal numbered its records by their place in one run, not by their rows.
    const JsonLinesWriter writer;
    std::string records;
    for (const auto& [index, title] :
         std::vector<std::pair<int, std::string>>{{1, "北京"}, {2, "上海"}, {1, "北京"}}) {
      Answer answer;
      answer.index = static_cast<std::size_t>(index);
      answer.input = title;
      answer.question = utf8_to_gbk(title);
      answer.method = BatchMethod::kHighlight;
      answer.report.verdict = Verdict::kOk;
      answer.result = utf8_to_gbk(title + "；");
      answer.words = {utf8_to_gbk(title)};
      records += writer.record(answer);
    }
    std::ofstream(keep.answers_path(), std::ios::binary)
        << records << "{\"index\":3,\"quest";  // cut by a crash
  }
  TestView view;
  view.boxes = {BatchMethod::kHighlight, "127.0.0.1:1", 3.0, 4};  // whatever the window held
  BatchSession session({"127.0.0.1:1", folder.path(), {}, {}}, view);
  ASSERT_TRUE(session.offer_kept_batch());
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0], "上次的批量分词还有 1 个标题（共 4 个）没有完成，要继续吗？");
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0], BatchChoices{});
  EXPECT_NE(session.note().find("请检查"), std::string::npos) << session.note();
  EXPECT_FALSE(session.running());
  ASSERT_EQ(session.rows().size(), 4u);
  // A title given twice keeps an answer per row.
  for (std::size_t row = 0; row < 3; ++row) EXPECT_TRUE(session.rows()[row].answer) << row;
  EXPECT_FALSE(session.rows()[3].answer);
  EXPECT_TRUE(session.buttons().start);
  EXPECT_EQ(runs_under_way(), 0);
}

// The kept settings read back as they were written; a record that is damaged, or sets what the boxes would
// not take, is no settings at all, and the batch is then offered with the settings shown to check.
TEST(BatchChoices, KeptAndReadBack) {
  const BatchChoices chosen{BatchMethod::kHighlight, "127.0.0.1:8080，10.0.0.1:3128", 0.5, 4};
  EXPECT_EQ(choices_from_record(choices_record(chosen)), chosen);
  const struct {
    const char* name;
    std::string record;
  } refused[] = {
      {"empty", ""},
      {"cut short", choices_record(chosen).substr(0, 20)},
      {"unknown method", R"({"method":"fast","proxies":"","delay":1,"jobs":1})"},
      {"negative pause", R"({"method":"keywords","proxies":"","delay":-1,"jobs":1})"},
      {"too many at once", R"({"method":"keywords","proxies":"","delay":1,"jobs":99})"},
      {"jobs missing", R"({"method":"keywords","proxies":"","delay":1})"},
  };
  for (const auto& each : refused) EXPECT_FALSE(choices_from_record(each.record)) << each.name;
}

// The proxies box holds a list on one line, separated as a user types it; a wrong one is named.
TEST(BatchChoices, ProxiesAsTyped) {
  std::string problem;
  const auto proxies = proxies_of(" 127.0.0.1:8080，10.0.0.1:3128；h:1, a:2\t", problem);
  ASSERT_TRUE(proxies) << problem;
  EXPECT_EQ(*proxies, (std::vector<Text>{"127.0.0.1:8080", "10.0.0.1:3128", "h:1", "a:2"}));
  EXPECT_FALSE(proxies_of("127.0.0.1:8080 127.0.0.1:99999", problem));
  EXPECT_EQ(problem.rfind("代理“127.0.0.1:", 0), 0u) << problem;
  EXPECT_NE(problem.find("写得不对"), std::string::npos) << problem;
  EXPECT_TRUE(proxies_of("", problem)->empty());
}

// Copied rows are as safe in a spreadsheet as the CSV export: no cell runs as a formula.
TEST(BatchSession, CopiedRowsAreNoFormulas) {
  TempDir folder;
  TestView view;
  BatchSession session({"127.0.0.1:1", folder.path(), {}, {}}, view);
  ASSERT_TRUE(session.import_text("=SUM(A1:A2)\n-减肥食谱\n北京\n"));
  EXPECT_FALSE(session.copy_rows({}));
  EXPECT_EQ(session.note(), "请先选中要复制的行。");
  const std::optional<std::string> copied = session.copy_rows({1, 0, 7});
  ASSERT_TRUE(copied);
  EXPECT_EQ(*copied, "'=SUM(A1:A2)\t\t\t等待\n'-减肥食谱\t\t\t等待\n");
  EXPECT_EQ(session.note(), "已复制 2 行，可以直接粘贴到 Excel。");
}

}  // namespace
}  // namespace lexomir::ui
