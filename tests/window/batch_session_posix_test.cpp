// The batch window's behaviour without a window, against a real loopback search service: a kept batch comes
// back with the settings it ran with (or, kept by an older build, with the settings shown for the user to
// check), pause and stop keep the titles already asked, and the buttons follow the run's states.
#include "window/batch_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include "batch/jsonl_reader.h"
#include "batch/jsonl_writer.h"
#include "tests/support/loopback_server.h"
#include "tests/support/searched_question.h"
#include "tests/support/temp_folder.h"
#include "tests/window/batch_test_view.h"
#include "text/codepage.h"
#include "window/batch_keep.h"
#include "window/method_runner.h"

namespace lexomir::ui {
namespace {

using testing::LoopbackServer;
using testing::RecordedRequest;
using testing::ScriptedResponse;
using testing::searched_question;
using testing::TempDir;
using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(30);

std::string numbered_titles(int count) {
  std::string titles;
  for (int i = 1; i <= count; ++i) titles += "北京大学" + std::to_string(i) + "\n";
  return titles;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BatchSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    ASSERT_TRUE(folder_.ok());
    // Each search page highlights the whole title; while held, answers wait until released.
    server_.set_handler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
      const std::string path = request.path();
      const std::optional<std::string> asked = searched_question(path);
      if (!asked) return std::nullopt;
      {
        std::unique_lock lock(hold_mutex_);
        released_.wait_for(lock, kBound, [this] { return !held_; });
      }
      const std::string& question = *asked;
      ScriptedResponse response = ScriptedResponse::ok("<em>" + question + "</em>");
      if (fail_bad_ && question == utf8_to_gbk("坏"))
        response.status_line = "HTTP/1.1 500 Internal Server Error";
      response.delay = std::chrono::milliseconds(delay_ms_.load());
      return response;
    });
  }

  void TearDown() override {
    release();
    // Runs let go by a closed window end on their own; none may outlive its server.
    const auto give_up = Clock::now() + kBound;
    while (runs_under_way() > 0 && Clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(runs_under_way(), 0);
  }

  BatchSessionConfig config() const {
    BatchSessionConfig made;
    made.host = server_.host_port();
    made.data_folder = folder_.path();
    return made;
  }

  void hold() {
    std::lock_guard lock(hold_mutex_);
    held_ = true;
  }
  void release() {
    std::lock_guard lock(hold_mutex_);
    held_ = false;
    released_.notify_all();
  }
  bool runs_end() {
    const auto give_up = Clock::now() + kBound;
    while (runs_under_way() > 0) {
      if (Clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  LoopbackServer server_;
  TempDir folder_;
  std::atomic<int> delay_ms_{0};
  std::atomic<bool> fail_bad_{true};  // the title 坏 gets a server error
  std::mutex hold_mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

std::size_t rows_in(const BatchSession& session, RowState state) {
  std::size_t count = 0;
  for (const BatchRow& row : session.rows()) count += row.state == state ? 1 : 0;
  return count;
}

// A batch run with 百度搜索分词 at its own pace, cut off midway, goes on as it was started once the user
// says Yes to a question that names the method; and not before.
TEST_F(BatchSessionTest, AKeptBatchGoesOnWithTheSettingsItRanWith) {
  const BatchChoices ran{BatchMethod::kHighlight, "", 0.0, 2};
  {
    TestView view;
    view.boxes = ran;
    BatchSession session(config(), view);
    delay_ms_ = 100;
    ASSERT_TRUE(session.import_text(numbered_titles(12)));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(view.pump_until([&] { return session.batch_rows().answered() >= 3; }));
    session.closed();
  }
  ASSERT_TRUE(runs_end());
  delay_ms_ = 0;
  server_.clear_requests();

  // No: nothing is asked and nothing shown.
  {
    TestView view;
    view.answer = [](const std::string&) { return false; };
    BatchSession session(config(), view);
    EXPECT_FALSE(session.offer_kept_batch());
    EXPECT_TRUE(session.rows().empty());
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(server_.request_count(), 0u);
  }

  TestView view;  // the boxes at the window's defaults: the question-keyword method, 1 s
  BatchSession session(config(), view);
  ASSERT_TRUE(session.offer_kept_batch());
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_NE(view.questions[0].find("要用百度搜索分词继续吗？"), std::string::npos) << view.questions[0];
  EXPECT_NE(view.questions[0].find("间隔 0.0 秒，同时 2 个，不用代理。"), std::string::npos)
      << view.questions[0];
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0], ran);
  const std::size_t left = session.rows().size() - static_cast<std::size_t>(session.batch_rows().answered());
  EXPECT_GE(left, 1u);
  EXPECT_LE(left, 9u);
  ASSERT_TRUE(view.pump_until([&] { return !session.running(); }));
  ASSERT_EQ(session.batch_rows().answered(), 12);
  // Only the rest was asked, every title of the batch with the highlight method.
  EXPECT_EQ(server_.request_count(), left);
  for (const BatchRow& row : session.rows()) {
    ASSERT_TRUE(row.answer);
    EXPECT_EQ(row.answer->method, BatchMethod::kHighlight) << row.title;
    EXPECT_EQ(gbk_to_utf8(row.answer->result), row.title + "；");
  }
}

// With four titles asked at once, pause and stop let the four finish and keep them: none is asked again.
// The buttons follow each state of the run.
TEST_F(BatchSessionTest, PauseAndStopKeepTheTitlesUnderWay) {
  TestView view;
  view.boxes = {BatchMethod::kHighlight, "", 0.0, 4};
  BatchSession session(config(), view);
  ASSERT_TRUE(session.import_text(numbered_titles(12)));
  const auto expect_buttons = [&](const char* when, bool start, bool pause, bool stop, bool retry,
                                  const std::string& caption) {
    const ButtonStates buttons = session.buttons();
    EXPECT_EQ(buttons.start, start) << when;
    EXPECT_EQ(buttons.pause, pause) << when;
    EXPECT_EQ(buttons.stop, stop) << when;
    EXPECT_EQ(buttons.retry, retry) << when;
    EXPECT_EQ(buttons.import, !session.running()) << when;
    EXPECT_EQ(buttons.pause_caption, caption) << when;
  };
  expect_buttons("imported", true, false, false, false, "暂停(&P)");

  hold();
  ASSERT_TRUE(session.start());
  expect_buttons("running", false, true, true, false, "暂停(&P)");
  ASSERT_TRUE(server_.wait_for_requests(4));
  ASSERT_TRUE(view.pump_until([&] { return rows_in(session, RowState::kAsking) == 4; }));
  session.pause_or_go_on();
  EXPECT_EQ(session.note(), "正在暂停：当前的 4 个标题完成后暂停。");
  expect_buttons("pausing", false, false, true, false, "继续(&P)");
  release();
  ASSERT_TRUE(view.pump_until([&] { return !session.running(); }));
  EXPECT_EQ(session.note(), "已暂停：点“继续”接着分词。");
  EXPECT_EQ(session.batch_rows().answered(), 4);
  EXPECT_EQ(server_.request_count(), 4u);
  EXPECT_TRUE(session.paused());
  expect_buttons("paused", false, true, true, false, "继续(&P)");
  // The answers under way are in the kept batch too.
  const BatchKeep keep(folder_.path());
  {
    const std::string journal = slurp(session.keep().answers_path());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 4) << journal;
  }

  hold();
  session.pause_or_go_on();  // 继续
  expect_buttons("going on", false, true, true, false, "暂停(&P)");
  ASSERT_TRUE(server_.wait_for_requests(8));
  ASSERT_TRUE(view.pump_until([&] { return rows_in(session, RowState::kAsking) == 4; }));
  session.stop();
  EXPECT_EQ(session.note(), "正在停止：当前的 4 个标题完成后停止。");
  expect_buttons("stopping", false, false, false, false, "暂停(&P)");
  release();
  ASSERT_TRUE(view.pump_until([&] { return !session.running(); }));
  EXPECT_EQ(session.batch_rows().answered(), 8);
  EXPECT_EQ(server_.request_count(), 8u);
  EXPECT_EQ(session.note(), "已停止：4 个标题没有分词，点“开始”可以接着分。");
  EXPECT_EQ(rows_in(session, RowState::kStopped), 4u);
  expect_buttons("stopped", true, false, false, false, "暂停(&P)");

  // Every answer came: nothing failed to retry, and the rest runs from 开始.
  EXPECT_FALSE(session.retry_failed());
  EXPECT_EQ(session.note(), "没有失败的标题。");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(view.pump_until([&] { return !session.running(); }));
  EXPECT_EQ(session.batch_rows().answered(), 12);
  EXPECT_EQ(server_.request_count(), 12u);
  EXPECT_EQ(session.note(), "全部完成。");
  expect_buttons("done", true, false, false, false, "暂停(&P)");
  EXPECT_TRUE(session.progress().text.rfind("已完成 12 / 12", 0) == 0) << session.progress().text;
}

// A failed title shows retry; retry asks only it, and the buttons follow.
TEST_F(BatchSessionTest, RetryAsksTheFailedOnesAgain) {
  TestView view;
  view.boxes = {BatchMethod::kHighlight, "", 0.0, 1};
  BatchSession session(config(), view);
  ASSERT_TRUE(session.import_text("北京\n坏\n"));
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(view.pump_until([&] { return !session.running(); }));
  EXPECT_EQ(session.batch_rows().failed(), 1);
  EXPECT_TRUE(session.buttons().retry);
  EXPECT_EQ(session.note(), "完成，其中 1 个标题失败，可以点“重试失败的”。");
  server_.clear_requests();
  fail_bad_ = false;
  ASSERT_TRUE(session.retry_failed());
  EXPECT_FALSE(session.buttons().retry);
  ASSERT_TRUE(view.pump_until([&] { return !session.running(); }));
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(session.batch_rows().failed(), 0);
}

// Closing during a run asks; the batch is kept either way. Without a run it closes without a word.
TEST_F(BatchSessionTest, ClosingDuringARunAsks) {
  TestView view;
  view.boxes = {BatchMethod::kHighlight, "", 0.0, 1};
  BatchSession session(config(), view);
  ASSERT_TRUE(session.import_text(numbered_titles(3)));
  EXPECT_TRUE(session.may_close());
  EXPECT_TRUE(view.questions.empty());
  hold();
  ASSERT_TRUE(session.start());
  view.answer = [](const std::string&) { return false; };
  EXPECT_FALSE(session.may_close());
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_NE(view.questions[0].find("要关闭窗口吗？"), std::string::npos);
  EXPECT_TRUE(session.running());
  view.answer = [](const std::string&) { return true; };
  EXPECT_TRUE(session.may_close());
  ASSERT_TRUE(server_.wait_for_requests(1));
  session.closed();
  release();
  ASSERT_TRUE(runs_end());
  // The title under way when the window closed was kept.
  std::size_t kept = 0;
  const std::string journal = slurp(session.keep().answers_path());
  for (std::size_t start = 0, end; (end = journal.find('\n', start)) != std::string::npos; start = end + 1) {
    kept += answer_from_record(std::string_view(journal).substr(start, end + 1 - start)) ? 1 : 0;
  }
  EXPECT_EQ(kept, 1u);
}

}  // namespace
}  // namespace lexomir::ui
