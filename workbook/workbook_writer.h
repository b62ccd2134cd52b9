#pragma once
// A spreadsheet file (.xlsx) of plain rows, as a batch's answers are exported. Every text is written as a
// text cell, never as a formula, whatever it begins with: the words come from a web page.
#include <optional>
#include <string>
#include <vector>

namespace lexomir {

struct WorkbookCell {
  WorkbookCell(std::string text = {}) : text(std::move(text)) {}  // NOLINT: a text is a cell
  WorkbookCell(const char* text) : text(text) {}                  // NOLINT
  static WorkbookCell of_number(double value) {
    WorkbookCell cell;
    cell.number = value;
    return cell;
  }

  std::string text;              // UTF-8
  std::optional<double> number;  // a number cell instead of text
};

struct WorkbookSheet {
  std::string name;  // at most 31 characters, none of []:*?/\ (as Excel wants)
  std::vector<std::string> header;
  std::vector<std::vector<WorkbookCell>> rows;
};

// What a cell holds at most (Excel's limit); longer texts are cut there and counted.
inline constexpr std::size_t kLongestCellCharacters = 32767;

struct WorkbookWritten {
  bool ok = false;
  std::string error;
  std::size_t cells_cut = 0;  // texts longer than a cell holds
};

// Writes the sheets, in order, to path: the file is made whole beside the old one and then takes its place,
// so a failure leaves the old file as it was.
WorkbookWritten write_workbook(const std::string& path, const std::vector<WorkbookSheet>& sheets);

}  // namespace lexomir
