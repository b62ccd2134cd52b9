/*
 * Turns pasted text, a text or CSV file, or an .xlsx workbook into a TitleList of UTF-8 titles.
 * read_titles_file chooses the reader by the path's ending. Workbooks go to read_workbook_titles.
 * Other files are read, their encoding is guessed from the bytes and converted to UTF-8, and they
 * are then split as CSV rows or as lines. Every route ends in titles_from_lines, so a cell or
 * field holding several lines gives several titles and blank lines are dropped. On failure ok
 * stays false and error holds the message the window shows.
 */
#include "app/batch_titles.h"

#include <algorithm>

#include "batch/csv_writer.h"
#include "platform/files/files.h"
#include "text/file_encoding.h"
#include "workbook/workbook_reader.h"

namespace lexomir::ui {
namespace {

// An empty line also counts as blank. Any byte other than a space, a tab or the three-byte
// sequence below makes the line a title.
bool is_blank(std::string_view line) {
  // Spaces, tabs and the full-width space U+3000.
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line.substr(i, 3) == "\xE3\x80\x80") {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Only the tail is lowered, so "LIST.XLSX" matches ".xlsx"; end itself is not lowered and must be
// given in lower case.
bool ends_with(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  std::string tail = text.substr(text.size() - end.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == end;
}

// Turns a zero-based index into letters, counting in base 26 with no zero digit. Column 0 gives A
// and 25 gives Z. Column 26 starts with n=27: (26)%26 puts A, then n=26/26=1 puts another A,
// giving AA. Column 27 gives AB.
std::string column_letters(std::size_t column) {
  std::string letters;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), 'A' + (n - 1) % 26);
  return letters;
}

// Names every column by its letter plus the first cell found for it in the cells' order, then
// reads the chosen column's cells as titles.
TitleList read_workbook_titles(const std::string& path, std::optional<std::size_t> column) {
  TitleList list;
  std::string error;
  const std::optional<Worksheet> sheet = read_first_worksheet(path, error);
  if (!sheet) {
    list.error = "不是可以读取的 Excel 工作簿（" + error + "）";
    return list;
  }
  for (std::size_t c = 0; c < sheet->columns; ++c) {
    std::string name = column_letters(c);
    const auto first = std::find_if(sheet->cells.begin(), sheet->cells.end(),
                                    [c](const WorksheetCell& cell) { return cell.column == c; });
    // A column with no cells is named by its letter alone.
    if (first != sheet->cells.end()) name += "\xEF\xBC\x9A" + first->text.substr(0, 60);  // "："
    list.columns.push_back(std::move(name));
  }
  // No request means column 0, a request past the last column is clamped to the last one, and a
  // sheet with no columns gives 0. With 3 columns, asking for 7 reads column 2.
  list.column = std::min(column.value_or(0), sheet->columns > 0 ? sheet->columns - 1 : 0);
  for (std::string& text : column_texts(*sheet, list.column)) {
    // A cell may hold several lines; each is a title of its own, as when pasted.
    for (std::string& title : titles_from_lines(text)) list.titles.push_back(std::move(title));
  }
  list.ok = true;
  return list;
}

}  // namespace

// The loop runs while start <= size, so the text after the last break is taken too. A trailing
// break adds one more, empty line, which is_blank drops. A CR followed by LF is stepped over as
// one break: "a\r\nb" gives a and b.
std::vector<std::string> titles_from_lines(std::string_view utf8) {
  std::vector<std::string> titles;
  std::size_t start = 0;
  while (start <= utf8.size()) {
    std::size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    const std::string_view line = utf8.substr(start, end - start);
    if (!is_blank(line)) titles.emplace_back(line);
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return titles;
}

TitleList read_titles_file(const std::string& path, std::optional<std::size_t> column) {
  if (ends_with(path, ".xlsx")) return read_workbook_titles(path, column);
  TitleList list;
  std::string error;
  const std::optional<std::string> bytes = platform::read_regular_file(path, kLargestTitlesFile, true, error);
  if (!bytes) {
    // An empty error from the platform read is reported as a missing file; anything else is
    // reported with the platform's reason.
    list.error = error.empty() ? "文件不存在" : "无法读取文件（" + error + "）";
    return list;
  }
  const FileEncoding encoding = guess_file_encoding(*bytes);
  std::optional<std::string> text = file_text_as_utf8(*bytes, encoding);
  if (!text) {
    list.error = "无法识别文件的编码（既不是 UTF-8、UTF-16，也不是 GBK）";
    return list;
  }
  list.encoding = std::string(file_encoding_name(encoding));
  if (ends_with(path, ".csv")) {
    // The added newline makes the last row end like the others. If parse_csv still stops short of
    // the text's end, a quoted field was left open, and the row named is the one after the last
    // complete row.
    if (!text->empty() && text->back() != '\n') *text += '\n';
    const CsvRows rows = parse_csv(*text);
    if (!rows.error.empty()) {
      list.error = "CSV 文件第 " + std::to_string(rows.error_line) + " 行无法读取（" + rows.error + "）";
      return list;
    }
    if (rows.complete_bytes < text->size()) {
      list.error = "CSV 文件第 " + std::to_string(rows.rows.size() + 1) + " 行的引号没有闭合";
      return list;
    }
    for (const CsvRow& row : rows.rows) {
      // Only each row's first field is used. A row whose first field is missing or blank is
      // skipped, and a quoted field with line breaks gives one title per line.
      if (!row.fields.empty() && !is_blank(row.fields[0])) {
        for (std::string& title : titles_from_lines(row.fields[0])) list.titles.push_back(std::move(title));
      }
    }
  } else {
    list.titles = titles_from_lines(*text);
  }
  list.ok = true;
  return list;
}

}  // namespace lexomir::ui
