#pragma once
// The summary of a batch as two tables, 目标关键词 and 词频, the same for every output that shows them: the
// workbook's sheets, lexomir-cli's CSV and JSON Lines, the windows' lists. Texts are UTF-8.
#include <optional>
#include <string>
#include <vector>

#include "batch/cut_summary.h"

namespace lexomir {

struct SummaryColumn {
  const char* key;      // for machines: "keyword", "titles", ...
  const char* caption;  // for people: "关键词", "标题数", ...
};

struct SummaryValue {
  std::string text;            // UTF-8
  std::optional<long> number;  // a count instead of text
};

struct SummaryTable {
  const char* name;  // the sheet's name: "目标关键词", "词频"
  std::vector<SummaryColumn> columns;
  std::vector<std::vector<SummaryValue>> rows;
  // The columns a chart of the table draws: its bars' names, and the counts it stacks or sets side by side.
  std::size_t chart_labels = 0;
  std::vector<std::size_t> chart_values;
};

// How many titles a cell lists before it says how many more there are.
inline constexpr std::size_t kTitlesListed = 100;
// The words a chart shows unless asked for another number.
inline constexpr std::size_t kChartWords = 20;
// What every output says beside a keyword of one character.
inline constexpr char kWeakKeywordNote[] = "单字关键词，几乎总在某个片段之内，参考意义弱";

// One row per target keyword, in the order given: how many titles hold it, and how the engine treated it.
SummaryTable keyword_table(const CutSummary& summary);
// One row per word, most titles first; at most `most` rows.
SummaryTable word_table(const CutSummary& summary,
                        std::size_t most = std::numeric_limits<std::size_t>::max());

}  // namespace lexomir
