/*
 * Helpers the import uses to turn a sheet into titles. is_header_cell folds a cell and looks it up
 * among known column names, and first_row_is_header and title_column use it to pick the column.
 * column_names labels the column box, while cut_title, unaskable_title and long_batch_note bound a
 * kept title, spot titles the search cannot ask and warn before a long run.
 */
#include "window/batch_import_titles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "segmentation/search_service.h"
#include "text/codepage.h"

namespace lexomir::ui {
namespace {

std::string folded(std::string_view cell) {
  std::string text;
  for (char c : cell) {
    // Only spaces and tabs are dropped, and each byte goes through std::tolower, so "Key Word"
    // folds to "keyword".
    if (c != ' ' && c != '\t') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // A full-width colon or a plain one after the name: "标题：" is still the name.
  for (std::string_view end : {std::string_view("\xEF\xBC\x9A"), std::string_view(":")}) {
    if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) {
      text.erase(text.size() - end.size());
    }
  }
  return text;
}

bool is_number(std::string_view cell) {
  if (cell.empty()) return false;
  const std::string text(cell);
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  // strtod must consume the whole cell: "12" is a number, "12a" and "12 " are not.
  return end != text.c_str() && *end == '\0';
}

}  // namespace

bool is_header_cell(std::string_view cell) {
  static constexpr std::string_view kNames[] = {"标题",     "标题名称",  "关键词", "关键字",  "问题",
                                                "长尾词",   "title",     "titles", "keyword", "keywords",
                                                "question", "questions", "query"};
  // A cell over 40 bytes cannot be one of the names, so long cells are never folded.
  if (cell.size() > 40) return false;
  const std::string text = folded(cell);
  return std::find(std::begin(kNames), std::end(kNames), text) != std::end(kNames);
}

bool first_row_is_header(const Worksheet& sheet) {
  return std::any_of(sheet.cells.begin(), sheet.cells.end(), [&](const WorksheetCell& cell) {
    return cell.row == 0 && is_header_cell(sheet.text(cell));
  });
}

std::size_t title_column(const Worksheet& sheet, bool header) {
  if (header) {
    for (const WorksheetCell& cell : sheet.cells) {
      if (cell.row == 0 && is_header_cell(sheet.text(cell))) return cell.column;
    }
  }
  std::vector<char> has_text(sheet.columns, 0);
  for (const WorksheetCell& cell : sheet.cells) {
    // With a header, row 0 is left out so that a caption does not make a column of numbers count
    // as text: IDs 1 and 2 under "ID" in A, beside titles in B, give column 1.
    if (has_text[cell.column] == 0 && (!header || cell.row > 0) && !is_number(sheet.text(cell))) {
      has_text[cell.column] = 1;
    }
  }
  const auto first = std::find(has_text.begin(), has_text.end(), 1);
  // When every cell is a number, the first column is used.
  return first == has_text.end() ? 0 : static_cast<std::size_t>(first - has_text.begin());
}

std::vector<std::string> column_names(const Worksheet& sheet) {
  std::vector<std::string> names(sheet.columns);
  for (std::size_t c = 0; c < sheet.columns; ++c) {
    // Bijective base 26: column 0 is A and 25 is Z, while 26 takes n through 27 and then 1, giving
    // AA.
    for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26)
      names[c].insert(names[c].begin(), 'A' + (n - 1) % 26);
  }
  std::vector<bool> named(sheet.columns, false);
  for (const WorksheetCell& cell : sheet.cells) {
    if (named[cell.column]) continue;
    named[cell.column] = true;
    std::string first(sheet.text(cell).substr(0, 60));
    cut_title(first);  // whole characters only
    first.erase(std::min(first.size(), first.find_first_of("\r\n")));
    names[cell.column] += "\xEF\xBC\x9A" + first;  // "："
  }
  return names;
}

bool cut_title(std::string& title) {
  const std::size_t limit = std::min(title.size(), kLongestKeptTitle);
  std::size_t keep = limit;
  while (keep > 0 && keep < title.size() && (static_cast<unsigned char>(title[keep]) & 0xC0) == 0x80) --keep;
  if (keep >= title.size()) return false;
  title.resize(keep);
  title.shrink_to_fit();  // the megabytes go now, not when the list goes
  return true;
}

bool unaskable_title(const std::string& utf8) {
  // GBK takes at most as many bytes as UTF-8 for every character it holds: a short title needs no look.
  if (utf8.size() <= longest_question_bytes()) return false;
  return utf8_to_gbk(utf8).size() > longest_question_bytes();
}

std::optional<std::string> long_batch_note(std::size_t titles, double pause_seconds, int at_once) {
  if (titles <= kLongBatch) return std::nullopt;
  // A request takes about a second; titles asked at once share the pause.
  const double seconds = static_cast<double>(titles) * (std::max(pause_seconds, 0.0) + 1.0) /
                         static_cast<double>(std::max(at_once, 1));
  // For 4000 titles, a pause of 2 and 3 at once: 4000 × 3 / 3 = 4000 s, or 66.7 minutes, rounded
  // up to 67 and shown as 1 小时 7 分钟.
  const long minutes = std::lround(std::ceil(seconds / 60.0));
  std::string time = minutes >= 60
                         ? std::to_string(minutes / 60) + " 小时 " + std::to_string(minutes % 60) + " 分钟"
                         : std::to_string(minutes) + " 分钟";
  char pause[32];
  // %g prints the pause as given, 2 as "2" and 0.5 as "0.5", even though a negative pause counts
  // as 0 in the estimate.
  std::snprintf(pause, sizeof pause, "%g", pause_seconds);
  return "共 " + std::to_string(titles) + " 个标题：间隔 " + pause + " 秒、同时 " + std::to_string(at_once) +
         " 个，预计需要约 " + time + "（按每个标题约 1 秒的请求时间估计）。";
}

}  // namespace lexomir::ui
