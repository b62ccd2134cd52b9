/*
 * Turns tab-separated text into a Worksheet, with one row per line and one cell per tab-delimited
 * piece, and tells whether pasted text looks like such cells.
 */
#include "window/batch_import_tsv.h"

#include <algorithm>

#include "batch/csv_writer.h"

namespace lexomir::ui {

Worksheet sheet_from_tab_separated(std::string_view utf8) {
  Worksheet sheet;
  std::size_t row = 0;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    const std::string_view line = utf8.substr(start, end - start);
    std::size_t column = 0;
    // Looping while at is at most the line's size gives every line, even an empty one, at least
    // one cell, and gives a trailing tab an empty last cell: a, two tabs, b fills columns 0, 1 and
    // 2 with a, empty and b.
    for (std::size_t at = 0; at <= line.size(); ++column) {
      std::size_t tab = line.find('\t', at);
      if (tab == std::string_view::npos) tab = line.size();
      sheet.add(row, column, line.substr(at, tab - at));
      at = tab + 1;
    }
    ++row;
    // CR LF is a single break, and a lone CR or LF is one too.
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return sheet;
}

bool looks_tab_separated(std::string_view utf8) {
  // A title never holds a tab: one on the first lines is a cell's end.
  std::size_t lines = 0;
  // Only the first 20 lines are looked at, and they are split at LF alone.
  for (std::size_t at = 0; at < utf8.size() && lines < 20; ++lines) {
    std::size_t end = utf8.find('\n', at);
    if (end == std::string_view::npos) end = utf8.size();
    if (utf8.substr(at, end - at).find('\t') != std::string_view::npos) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace lexomir::ui
