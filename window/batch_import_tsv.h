#pragma once
// Titles as columns: tab-separated text (Excel's "Unicode text", cells copied from a sheet) and CSV are read
// into the same sparse sheet as a workbook, so that one column choice and one header rule serve all three;
// and rows put back on the clipboard as tab-separated cells a spreadsheet takes as text.
#include <string>
#include <string_view>
#include <vector>

#include "workbook/workbook_reader.h"

namespace lexomir::ui {

// Tab-separated lines as a sheet; a line's cells are split at every tab, no quoting (what Excel copies
// when no cell holds a line break or a quote).
Worksheet sheet_from_tab_separated(std::string_view utf8);

// Text holds a tab on one of its first lines: cells of a sheet rather than a list of lines.
bool looks_tab_separated(std::string_view utf8);

}  // namespace lexomir::ui
