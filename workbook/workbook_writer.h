#pragma once
// A spreadsheet file (.xlsx) of plain rows, as a batch's answers are exported. Every text is written as a
// text cell, never as a formula, whatever it begins with: the words come from a web page.
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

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

// A chart of the sheet's own rows, written as a chart the spreadsheet program draws (and redraws when the
// numbers change), not as a picture: horizontal bars, one series per value column, named by its header.
struct WorkbookChart {
  std::string title;
  bool stacked = false;          // the series' bars one after another in one bar per row
  std::size_t label_column = 0;  // the bars' names
  std::vector<std::size_t> value_columns;
  std::size_t rows = 20;         // the first rows below the header, or fewer when the sheet has fewer
  std::size_t place_column = 0;  // where its top left corner sits, in row 2 (after the header)
};

struct WorkbookSheet {
  std::string name;  // at most 31 characters, none of []:*?/\ (as Excel wants)
  std::vector<std::string> header;
  std::vector<std::vector<WorkbookCell>> rows;
  std::optional<WorkbookChart> chart = std::nullopt;  // needs the header, which names its series
};

// What a cell holds at most (Excel's limit); longer texts are cut there and counted.
inline constexpr std::size_t kLongestCellCharacters = 32767;

// Where writing a workbook failed, beside the error text.
enum class WorkbookFault {
  kNone,
  kBuilding,     // making it in the temporary folder (a full disk, no temporary folder)
  kTooManyRows,  // more rows than a worksheet holds
  kSaving,       // putting it in the user's file: file_fault says why
};

struct WorkbookWritten {
  bool ok = false;
  std::string error;
  std::size_t cells_cut = 0;  // texts longer than a cell holds
  WorkbookFault fault = WorkbookFault::kNone;
  platform::FileFault file_fault = platform::FileFault::kNone;
};

// Writes the sheets, in order, to path: the file is made whole beside the old one and then takes its place,
// so a failure leaves the old file as it was. Each row's cells are let go once the library holds them: a
// sheet of a million rows is not held twice.
WorkbookWritten write_workbook(const std::string& path, std::vector<WorkbookSheet> sheets);

}  // namespace lexomir
