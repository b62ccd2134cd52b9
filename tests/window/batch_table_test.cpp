// The batch window's table as both views show it: which column says what, and the colour of a status.
#include "window/batch_table.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace lexomir::ui {
namespace {

// Makes an Answer with the given verdict. A non-kOk verdict gets a reason, and the UTF-8 result is
// stored as GBK, which cell_text converts back, as the kResult check shows.
Answer asked(Verdict verdict, const std::string& result_utf8 = "") {
  Answer answer;
  answer.report.verdict = verdict;
  if (verdict != Verdict::kOk) answer.report.reason = "the page came with HTTP 500";
  answer.result = utf8_to_gbk(result_utf8);
  return answer;
}

// cell_text takes one part of the row for each column: title, result, cut text or status. A
// waiting row with no answer has an empty result cell.
TEST(BatchTable, EachColumnShowsItsPartOfTheRow) {
  FragmentPicture cut;
  cut.fragments = {{utf8_to_gbk("北京大学"), 1, 1, FragmentTier::kWhole}};
  const BatchRow row{"北京大学", RowState::kAnswered, asked(Verdict::kOk, "北京大学；"), cut};
  EXPECT_EQ(cell_text(row, BatchColumn::kTitle), "北京大学");
  EXPECT_EQ(cell_text(row, BatchColumn::kResult), "北京大学；");
  EXPECT_EQ(cell_text(row, BatchColumn::kCut), "北京大学〔整〕×1");
  EXPECT_EQ(cell_text(row, BatchColumn::kStatus), "完成");
  const BatchRow waiting{"t", RowState::kWaiting, std::nullopt, {}};
  EXPECT_EQ(cell_text(waiting, BatchColumn::kResult), "");
  EXPECT_EQ(cell_text(waiting, BatchColumn::kStatus), "等待");

  // In the enumeration's order, each with a caption and a width.
  for (std::size_t i = 0; i < kBatchColumns; ++i) {
    // batch_columns must list the columns in enumeration order, so that entry i describes column
    // i. Each entry needs a non-empty caption and a positive width.
    EXPECT_EQ(static_cast<std::size_t>(batch_columns()[i].column), i);
    EXPECT_STRNE(batch_columns()[i].caption, "");
    EXPECT_GT(batch_columns()[i].width, 0);
  }
}

// The tone depends on the verdict, not only the state. kNoResults stays plain while kBlocked and
// kUnreachable count as failed, and a skipped answer is grey.
TEST(BatchTable, AStatusIsGreenWhenDoneRedWhenFailedGreyWhenSkipped) {
  Answer skipped;
  skipped.kind = AnswerKind::kSkipped;
  const struct {
    const char* name;
    BatchRow row;
    StatusTone tone;
  } cases[] = {
      {"waiting", {"t", RowState::kWaiting, std::nullopt, {}}, StatusTone::kPlain},
      {"asking", {"t", RowState::kAsking, std::nullopt, {}}, StatusTone::kPlain},
      {"ok", {"t", RowState::kAnswered, asked(Verdict::kOk), {}}, StatusTone::kDone},
      {"no results", {"t", RowState::kAnswered, asked(Verdict::kNoResults), {}}, StatusTone::kPlain},
      {"blocked", {"t", RowState::kAnswered, asked(Verdict::kBlocked), {}}, StatusTone::kFailed},
      {"unreachable", {"t", RowState::kAnswered, asked(Verdict::kUnreachable), {}}, StatusTone::kFailed},
      {"blank title", {"", RowState::kAnswered, skipped, {}}, StatusTone::kSkipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(status_tone(c.row), c.tone);
  }
}

}  // namespace
}  // namespace lexomir::ui
