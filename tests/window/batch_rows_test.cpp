// The batch window's rows without a window: how each row is said, and the states a batch moves them through.
#include "window/batch_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/codepage.h"

namespace lexomir::ui {
namespace {

// Builds an Answer with the given verdict. Any verdict other than kOk also gets a non-empty
// reason, so statuses that end in a colon have text to follow it. The result is passed in as UTF-8
// and stored as GBK, the form the rows hold.
Answer asked(Verdict verdict, const std::string& result_utf8 = "") {
  Answer answer;
  answer.report.verdict = verdict;
  if (verdict != Verdict::kOk) answer.report.reason = "the page came with HTTP 500";
  answer.result = utf8_to_gbk(result_utf8);
  return answer;
}

// Each case compares only the start of the status text, because a verdict with a reason appends
// that reason. The two skip cases give their whole expected text, but it is still compared as a
// prefix.
TEST(BatchRows, EachRowIsSaidInChineseWithItsReason) {
  Answer skipped;
  skipped.kind = AnswerKind::kSkipped;
  Answer unreadable;
  unreadable.kind = AnswerKind::kUnreadable;
  // Rows are built in aggregate order: title, state, optional answer, cut.
  const struct {
    const char* name;
    BatchRow row;
    std::string status;  // or its beginning, where a reason follows
  } cases[] = {
      {"waiting", {"t", RowState::kWaiting, std::nullopt, {}}, "等待"},
      {"asking", {"t", RowState::kAsking, std::nullopt, {}}, "正在分词…"},
      {"stopped", {"t", RowState::kStopped, std::nullopt, {}}, "已停止，未分词"},
      {"ok", {"t", RowState::kAnswered, asked(Verdict::kOk), {}}, "完成"},
      {"no results", {"t", RowState::kAnswered, asked(Verdict::kNoResults), {}}, "无结果："},
      {"blocked", {"t", RowState::kAnswered, asked(Verdict::kBlocked), {}}, "被拦截："},
      {"an error", {"t", RowState::kAnswered, asked(Verdict::kHttpError), {}}, "失败："},
      {"blank", {"", RowState::kAnswered, skipped, {}}, "跳过：空白标题"},
      {"unreadable", {"t", RowState::kAnswered, unreadable, {}}, "跳过：标题含有无法读取的字符"},
  };
  // SCOPED_TRACE puts the case name into any failure message from this loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string said = status_text(c.row);
    EXPECT_EQ(said.substr(0, c.status.size()), c.status);
    // A status that ends in the full-width colon must be strictly longer than it, which shows that
    // the reason from asked was appended.
    if (c.status.ends_with("：")) {
      EXPECT_GT(said.size(), c.status.size()) << "a reason follows";
    }
  }
}

// cut_text writes each fragment as its text, a tier mark and ×count, with two spaces between
// fragments. An empty picture gives an empty string.
TEST(BatchRows, TheCutNamesEachFragmentsTierAndCountAndATsvRowStaysOneRow) {
  FragmentPicture cut;
  cut.fragments = {{utf8_to_gbk("北京大学"), 1, 1, FragmentTier::kWhole},
                   {utf8_to_gbk("北京"), 2, 2, FragmentTier::kPart},
                   {utf8_to_gbk("燕园"), 3, 3, FragmentTier::kExpansion}};
  EXPECT_EQ(cut_text(cut), "北京大学〔整〕×1  北京〔分〕×2  燕园〔扩〕×3");
  EXPECT_EQ(cut_text({}), "");

  // row_tsv turns the tab and newline in the title into spaces, so "a\ttitle\nwith breaks" stays
  // one TSV line. It then joins title, UTF-8 result, cut text and status with tabs.
  BatchRow row{"a\ttitle\nwith breaks", RowState::kAnswered, asked(Verdict::kOk, "北京；大学；"), cut};
  EXPECT_EQ(row_tsv(row), "a title with breaks\t北京；大学；\t" + cut_text(cut) + "\t完成");
}

TEST(BatchRows, ABatchMovesItsRowsFromWaitingToAnsweredAndRetriesTheFailedOnes) {
  BatchRows rows;
  rows.set_titles({"a", "b", "c"});
  // Titles that were just set are all unanswered, listed by index in order.
  EXPECT_EQ(rows.unanswered(), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(rows.set_asking(0));
  EXPECT_EQ(rows.rows()[0].state, RowState::kAsking);
  EXPECT_TRUE(rows.set_answer(0, asked(Verdict::kOk)));
  // set_asking refuses a row that is already answered. set_answer refuses index 7 when there are
  // only three rows.
  EXPECT_FALSE(rows.set_asking(0)) << "an answered row is not asked again";
  EXPECT_TRUE(rows.set_answer(1, asked(Verdict::kUnreachable)));
  EXPECT_FALSE(rows.set_answer(7, asked(Verdict::kOk)));
  // answered counts both answered rows, but failed counts only the kUnreachable one.
  EXPECT_EQ(rows.answered(), 2);
  EXPECT_EQ(rows.failed(), 1);

  // A stop: what was not asked says so; a pause would leave it waiting.
  EXPECT_TRUE(rows.set_asking(2));
  // settle_unanswered moves row 2 from kAsking to kStopped and returns the indices it changed.
  EXPECT_EQ(rows.settle_unanswered(RowState::kStopped), std::vector<std::size_t>{2});
  EXPECT_EQ(status_text(rows.rows()[2]), "已停止，未分词");

  // take_failed returns the failed rows and puts them back to waiting. Here answered drops from 2
  // to 1, failed from 1 to 0, and row 1 joins row 2 as unanswered.
  EXPECT_EQ(rows.take_failed(), std::vector<std::size_t>{1});
  EXPECT_EQ(rows.answered(), 1);
  EXPECT_EQ(rows.failed(), 0);
  EXPECT_EQ(rows.rows()[1].state, RowState::kWaiting);
  EXPECT_EQ(rows.unanswered(), (std::vector<std::size_t>{1, 2}));

  // An answer over a failed one is counted once; a copy of the rows (what a run keeps) holds answers of its
  // own.
  EXPECT_TRUE(rows.set_answer(1, asked(Verdict::kBlocked)));
  // Replacing a failed answer with another failed one keeps failed at 1. Replacing it with kOk
  // brings failed to 0 and answered to 2, so a row is never counted twice.
  EXPECT_EQ(rows.failed(), 1);
  EXPECT_TRUE(rows.set_answer(1, asked(Verdict::kOk)));
  EXPECT_EQ(rows.failed(), 0);
  EXPECT_EQ(rows.answered(), 2);
  const BatchRows kept = rows;

  // set_titles on the original replaces its rows and counts, but the copy still holds its own kOk
  // answer for row 1.
  rows.set_titles({"d"});
  ASSERT_TRUE(kept.rows()[1].answer);
  EXPECT_EQ(kept.rows()[1].answer->report.verdict, Verdict::kOk);
  EXPECT_EQ(rows.answered(), 0);
  EXPECT_EQ(rows.rows().size(), 1u);
}

}  // namespace
}  // namespace lexomir::ui
