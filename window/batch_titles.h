#pragma once
// Where the batch window's titles come from: lines pasted in, a text, tab-separated or CSV file in whichever
// encoding it was saved (the encoding is found from the bytes and told to the user), or a column of a
// workbook. No toolkit here: the window calls it off its own thread, and it may be followed and stopped.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexomir::ui {

// Bigger than any list of titles a person keeps; a larger file is refused rather than read.
inline constexpr std::size_t kLargestTitlesFile = 64u << 20;

struct TitleList {
  bool ok = false;
  std::vector<std::string> titles;     // UTF-8, one question each, blank lines left out
  std::vector<std::size_t> unaskable;  // titles the search cannot ask (too long in GBK), in order
  std::string encoding;  // what the file was found to be: "UTF-8", "GBK", ...; empty for a workbook
  std::string error;     // why nothing was read (in Chinese, for the window)
  // What was left out or changed on the way, in Chinese, for the window to say beside the count: a header
  // row, error cells, formulas without a value, titles cut.
  std::vector<std::string> notes;
  // The columns, for choosing another one: "A：标题" (the letter and its first cell); none for one column.
  std::vector<std::string> columns;
  std::size_t column = 0;  // the column read
  bool header = false;     // the first row named the columns and was not taken
};

struct TitleImportOptions {
  std::optional<std::size_t> column;  // the user's choice; else the column the header or the cells name
  std::optional<bool> header;         // the user's word on the first row; else recognised by its cells
  // How far the reading has come (bytes of the file or of the workbook part under way); false stops it,
  // and the list comes back refused with kImportStopped.
  std::function<bool(std::size_t done, std::size_t total)> progress;
};

inline constexpr char kImportStopped[] = "导入已取消";

// One title per line; CR LF, CR and LF all end a line.
std::vector<std::string> titles_from_lines(std::string_view utf8);

// Pasted text: lines, or the cells of a sheet when it holds tabs.
TitleList read_titles_text(std::string_view utf8, const TitleImportOptions& options = {});

// .xlsx: a column of the first sheet; .csv: a column of its rows; tab-separated text: a column of its
// cells; anything else: the lines. A file that is no text is refused, and so is one without titles.
TitleList read_titles_file(const std::string& path, const TitleImportOptions& options);
TitleList read_titles_file(const std::string& path, std::optional<std::size_t> column = std::nullopt);

}  // namespace lexomir::ui
