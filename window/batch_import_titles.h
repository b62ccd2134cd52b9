#pragma once
// From a sheet's cells to the batch's titles: which column holds them, whether the first row names the
// columns, what a row keeps of a cell of megabytes, which titles the search cannot ask, and what to say
// before a batch long enough to take hours.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/batch_rows.h"
#include "workbook/workbook_reader.h"

namespace lexomir::ui {

// Bytes of UTF-8 a row keeps of one title: far past what the search can ask, short enough to show.
inline constexpr std::size_t kLongestKeptTitle = 2000;
// Cells kept of one column before the batch is said to be long.
inline constexpr std::size_t kLongBatch = 3000;

// A cell that names a column of titles: 标题, 关键词, title, keyword... (ASCII case and spaces ignored).
bool is_header_cell(std::string_view cell);
// The sheet's first row names its columns: one of its cells is a header cell.
bool first_row_is_header(const Worksheet& sheet);

// The column to read when the user has not chosen: the one the header names as titles, else the first
// column whose cells are not all numbers (an ID column), else the first.
std::size_t title_column(const Worksheet& sheet, bool header);

// "A：标题": the column's letter and its first cell, for the column box.
std::vector<std::string> column_names(const Worksheet& sheet);

// title cut to kLongestKeptTitle bytes at a character's start; true when it was cut.
bool cut_title(std::string& title);

// The search cannot ask it: in GBK it is longer than the search address allows (lexomir-cli's not_sent).
bool unaskable_title(const std::string& utf8);

// Said before a batch of more than kLongBatch titles runs: how many and about how long at the pause chosen
// and titles asked at once; nothing for a shorter batch.
std::optional<std::string> long_batch_note(std::size_t titles, double pause_seconds, int at_once);

}  // namespace lexomir::ui
