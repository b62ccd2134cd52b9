/*
 * Turns pasted text or a file into a list of titles, choosing the reader by the file's extension
 * and bytes: a workbook's first sheet, CSV rows, tab-separated cells or plain lines. Every reader
 * that gets as far as cells hands them to titles_from_sheet, which takes one column, splits cells
 * of several lines, counts cut and unaskable titles and writes the notes for the window. A refusal
 * is a TitleList that holds only its error. A file is checked for size, signature, blankness and
 * encoding before it is turned into UTF-8, and the progress callback is called at the start,
 * halfway and at the end, and any of these calls can stop the import.
 */
#include "window/batch_titles.h"

#include <algorithm>

#include "batch/csv_writer.h"
#include "platform/files/files.h"
#include "text/file_encoding.h"
#include "window/batch_import_sniff.h"
#include "window/batch_import_titles.h"
#include "window/batch_import_tsv.h"
#include "window/batch_reasons.h"
#include "workbook/workbook_reader.h"

namespace lexomir::ui {
namespace {

// Bytes a workbook's cell keeps as it is read: room for a cell of many lines of titles, never megabytes.
constexpr std::size_t kLongestWorkbookCell = 256u << 10;

// An empty line counts as blank; any other character stops the walk, including a line that ends
// partway through U+3000, since substr then yields fewer than three bytes.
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

// Only the tail is lowered, so `end` must be given in lower case: "Titles.XLSX" matches ".xlsx".
bool ends_with(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  std::string tail = text.substr(text.size() - end.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == end;
}

// Gives ok false with nothing but the error: no titles, notes or columns go back with it.
TitleList refused(std::string error) {
  TitleList list;
  list.error = std::move(error);
  return list;
}

// Each field lands at its row and field index, so a short row just leaves its later cells absent.
Worksheet sheet_from_csv(const CsvRows& rows) {
  Worksheet sheet;
  for (std::size_t row = 0; row < rows.rows.size(); ++row) {
    const std::vector<std::string>& fields = rows.rows[row].fields;
    for (std::size_t column = 0; column < fields.size(); ++column) sheet.add(row, column, fields[column]);
  }
  return sheet;
}

// The chosen column's titles, copied out of the sheet's texts, with what was left out or changed said in
// list.notes.
TitleList titles_from_sheet(Worksheet sheet, const TitleImportOptions& options, TitleList list) {
  // When the user has not said, the sheet's first row decides whether it is a header.
  list.header = options.header.value_or(first_row_is_header(sheet));
  list.columns = column_names(sheet);
  const std::size_t last = sheet.columns > 0 ? sheet.columns - 1 : 0;
  // A column beyond the sheet is clamped to its last one: asking for column 7 of a three-column
  // sheet reads column 2, and an empty sheet reads column 0.
  list.column = std::min(options.column.value_or(title_column(sheet, list.header)), last);

  std::vector<const WorksheetCell*> picked;
  for (const WorksheetCell& cell : sheet.cells) {
    if (cell.column == list.column && !(list.header && cell.row == 0)) picked.push_back(&cell);
  }
  // Files list rows in order, but nothing makes them: the row numbers decide.
  const auto by_row = [](const WorksheetCell* a, const WorksheetCell* b) { return a->row < b->row; };
  if (!std::is_sorted(picked.begin(), picked.end(), by_row))
    std::stable_sort(picked.begin(), picked.end(), by_row);
  // Starts from the cells the reader already shortened, so the note counts both kinds of cut.
  std::size_t cut = sheet.cut_cells;
  list.titles.reserve(picked.size());
  const auto take = [&](std::string title) {
    if (cut_title(title)) ++cut;
    // The index is taken before the push, so it is the title's own position in list.titles.
    if (unaskable_title(title)) list.unaskable.push_back(list.titles.size());
    list.titles.push_back(std::move(title));
  };
  for (const WorksheetCell* cell : picked) {
    const std::string_view text = sheet.text(*cell);
    // A cell may hold several lines; each is a title of its own, as when pasted.
    if (text.find_first_of("\r\n") == std::string_view::npos) {
      // A cell of one line is kept as it stands, inner spaces included, unless it is wholly blank.
      if (!is_blank(text)) take(std::string(text));
      continue;
    }
    for (std::string& title : titles_from_lines(text)) take(std::move(title));
  }
  // The pointers go first, since they point into sheet.cells, which is emptied next.
  std::vector<const WorksheetCell*>().swap(picked);
  // Its texts go before the rows are made of the titles.
  std::string().swap(sheet.texts);
  std::vector<WorksheetCell>().swap(sheet.cells);
  if (list.header) {
    list.notes.push_back("第一行是列名，没有当作标题");
  }
  if (sheet.error_cells > 0) {
    list.notes.push_back("跳过了 " + std::to_string(sheet.error_cells) +
                         " 个错误值单元格（如 #DIV/0!、#N/A）");
  }
  if (sheet.formulas_without_value > 0) {
    list.notes.push_back("跳过了 " + std::to_string(sheet.formulas_without_value) +
                         " 个没有计算结果的公式单元格（在 Excel 里打开并保存后可以导入）");
  }
  if (cut > 0) {
    list.notes.push_back(std::to_string(cut) + " 个标题太长，只保留了开头 " +
                         std::to_string(kLongestKeptTitle) + " 字节");
  }
  if (!list.unaskable.empty()) {
    list.notes.push_back(std::to_string(list.unaskable.size()) + " 个标题太长，无法查询，已标出");
  }
  // An empty list is refused, and the notes gathered above go with it.
  if (list.titles.empty()) return refused("没有找到标题（文件是空的，或所选的列只有空白）");
  list.ok = true;
  return list;
}

TitleList read_workbook_titles(const std::string& path, const TitleImportOptions& options) {
  std::string error;
  WorksheetLimits limits;
  // Caps each cell so that one huge cell cannot make the reader hold megabytes.
  limits.longest_cell = kLongestWorkbookCell;
  std::optional<Worksheet> sheet = read_first_worksheet(path, error, limits, options.progress);
  if (!sheet) {
    const WorksheetFault fault = last_worksheet_fault();
    if (fault == WorksheetFault::kStopped) return refused(kImportStopped);
    if (fault == WorksheetFault::kNotWorkbook) {
      // A file that cannot be opened at all is no zip either: say why it cannot; a file named .xlsx that is
      // no zip: say what it is, when its first bytes tell.
      std::string file_error;
      const auto bytes = platform::read_regular_file(path, kLargestTitlesFile, true, file_error);
      // A failed read that gave no error text is taken as a missing file.
      const platform::FileFault file_fault =
          file_error.empty() ? platform::FileFault::kMissing : platform::last_file_fault();
      // A file too large to read here is not refused for its size; it falls through to the
      // worksheet's own reason.
      if (!bytes && file_fault != platform::FileFault::kTooLarge)
        return refused(file_read_reason(file_fault));
      if (bytes) {
        if (auto what = refusal_by_signature(*bytes, true)) return refused(std::move(*what));
      }
    }
    return refused(worksheet_reason(fault));
  }
  return titles_from_sheet(std::move(*sheet), options, {});
}

TitleList read_delimited_titles(std::string text, bool csv, const TitleImportOptions& options,
                                TitleList list) {
  if (csv) {
    // A final newline lets the last row end like the others, so complete_bytes can reach the end
    // of the text.
    if (!text.empty() && text.back() != '\n') text += '\n';
    const CsvRows rows = parse_csv(text);
    if (!rows.error.empty()) {
      return refused(csv_reason(rows.fault, rows.error_line));
    }
    // The parser stopped before the end, so a quote was left open; with 3 complete rows the
    // message names row 4.
    if (rows.complete_bytes < text.size()) {
      return refused("CSV 文件第 " + std::to_string(rows.rows.size() + 1) + " 行的引号没有闭合");
    }
    // The text is freed once the rows hold their fields, before the sheet copies them again.
    std::string().swap(text);
    return titles_from_sheet(sheet_from_csv(rows), options, std::move(list));
  }
  if (looks_tab_separated(text))
    return titles_from_sheet(sheet_from_tab_separated(text), options, std::move(list));
  // Lines, read as a sheet of one column so that a header line and long lines are treated alike.
  Worksheet sheet;
  std::size_t row = 0;
  // Blank lines are already gone, so the rows are numbered without gaps.
  for (const std::string& title : titles_from_lines(text)) sheet.add(row++, 0, title);
  std::string().swap(text);
  list = titles_from_sheet(std::move(sheet), options, std::move(list));
  // Dropping the column names tells the window that there is nothing to choose between.
  list.columns.clear();  // one column: nothing to choose
  return list;
}

}  // namespace

std::vector<std::string> titles_from_lines(std::string_view utf8) {
  std::vector<std::string> titles;
  std::size_t start = 0;
  // `<=` lets the piece after the last break be looked at too; an empty input gives one empty,
  // blank line and so no titles.
  while (start <= utf8.size()) {
    std::size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    const std::string_view line = utf8.substr(start, end - start);
    if (!is_blank(line)) titles.emplace_back(line);
    // CR LF ends one line, while a lone CR or LF ends one each: "a\r\nb" gives "a" and "b", and
    // "a\n\nb" gives the same, since the empty line is blank.
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return titles;
}

TitleList read_titles_text(std::string_view utf8, const TitleImportOptions& options) {
  if (looks_binary(utf8, false)) return refused(kNotText);
  // Pasted text is never read as CSV: it is lines, or a sheet when it holds tabs.
  return read_delimited_titles(std::string(utf8), false, options, {});
}

TitleList read_titles_file(const std::string& path, std::optional<std::size_t> column) {
  TitleImportOptions options;
  options.column = column;
  return read_titles_file(path, options);
}

TitleList read_titles_file(const std::string& path, const TitleImportOptions& options) {
  // The extension is matched in any case, so ".XLSX" is read as a workbook too.
  if (ends_with(path, ".xlsx")) return read_workbook_titles(path, options);
  std::string error;
  std::optional<std::string> bytes = platform::read_regular_file(path, kLargestTitlesFile, true, error);
  if (!bytes) {
    return refused(
        file_read_reason(error.empty() ? platform::FileFault::kMissing : platform::last_file_fault()));
  }
  // The first progress call comes before any decoding, so a stop here costs only the read.
  if (options.progress && !options.progress(0, bytes->size())) return refused(kImportStopped);
  if (auto what = refusal_by_signature(*bytes, false)) return refused(std::move(*what));
  // A file of nothing but spaces and line breaks is refused before its encoding is guessed.
  if (bytes->find_first_not_of(" \t\r\n") == std::string::npos) {
    return refused("文件是空的，没有标题");
  }
  const FileEncoding encoding = guess_file_encoding(*bytes);
  const bool utf16 = encoding == FileEncoding::kUtf16Le || encoding == FileEncoding::kUtf16Be;
  // UTF-16 guessed without a byte order mark must still look plausible, or the bytes are refused
  // as not text.
  if (utf16 && !bytes->starts_with("\xFF\xFE") && !bytes->starts_with("\xFE\xFF") &&
      !plausible_utf16(*bytes, encoding == FileEncoding::kUtf16Be)) {
    return refused(kNotText);
  }
  std::optional<std::string> text = file_text_as_utf8(*bytes, encoding);
  if (!text) return refused(std::string(kNotText) + "（既不是 UTF-8、UTF-16，也不是 GBK）");
  const std::size_t size = bytes->size();
  // The raw bytes are freed once they are converted; only their size is kept, for the progress
  // calls.
  std::string().swap(*bytes);
  const bool utf8 = encoding == FileEncoding::kUtf8 || encoding == FileEncoding::kUtf8WithBom;
  // The check is told whether the text came from UTF-8 or was converted from another encoding.
  if (looks_binary(*text, !utf8)) return refused(kNotText);
  if (options.progress && !options.progress(size / 2, size)) return refused(kImportStopped);
  TitleList list;
  list.encoding = std::string(file_encoding_name(encoding));
  // The list already carries the encoding name into the parsing; ".csv" is matched in any case
  // here as well.
  list = read_delimited_titles(std::move(*text), ends_with(path, ".csv"), options, std::move(list));
  if (options.progress && !options.progress(size, size)) return refused(kImportStopped);
  return list;
}

}  // namespace lexomir::ui
