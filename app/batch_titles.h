#pragma once
// Where the batch window's titles come from: lines pasted in, a text or CSV file in whichever encoding it
// was saved (the encoding is found from the bytes and told to the user), or a column of a workbook.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexomir::ui {

// Bigger than any list of titles a person keeps; a larger file is refused rather than read.
inline constexpr std::size_t kLargestTitlesFile = 64u << 20;

struct TitleList {
  bool ok = false;
  std::vector<std::string> titles;  // UTF-8, one question each, blank lines left out
  std::string encoding;  // what the file was found to be: "UTF-8", "GBK", ...; empty for a workbook
  std::string error;     // why nothing was read (in Chinese, for the window)
  // A workbook's columns, for choosing another one: "A：标题" (the letter and its first cell).
  std::vector<std::string> columns;
  std::size_t column = 0;  // the workbook column read
};

// One title per line; CR LF, CR and LF all end a line.
std::vector<std::string> titles_from_lines(std::string_view utf8);

// .xlsx: the given column of the first sheet (the first when none); .csv: the first field of each row;
// anything else: the lines.
TitleList read_titles_file(const std::string& path, std::optional<std::size_t> column = std::nullopt);

}  // namespace lexomir::ui
