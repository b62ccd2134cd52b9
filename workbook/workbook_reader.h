#pragma once
// The cells of a spreadsheet file (.xlsx) as text, for taking a column of titles out of what a user keeps in
// Excel or WPS. Only what importing needs: the first worksheet's values as the sheet shows them (shared and
// inline strings, numbers without an exponent Excel would not show, dates in a date style as 2024-01-01,
// formulas' stored values); error cells and formulas never calculated are counted, not taken. A workbook is a
// zip of XML parts, and a hostile one can claim any size: every part read is bounded, and so are the rows,
// the columns, the cells of a column and the text the cells expand to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexomir {

struct WorksheetLimits {
  std::size_t largest_part = 64u << 20;  // bytes of one XML part, uncompressed
  // Bytes of the worksheet's XML: it is parsed as it comes out of the zip and never held, so only the time
  // grows with it; a sheet of a million rows is about 100 MB.
  std::size_t largest_sheet = 1u << 30;
  std::size_t most_rows = 1u << 20;  // what Excel holds
  std::size_t most_columns = 16384;  // what Excel holds
  // Bytes of all the cells' texts together: one shared string may stand in a million cells, so a small
  // workbook can name far more text than it holds.
  std::size_t most_text = 64u << 20;
  // Cells that hold something: each costs 16 bytes beside its text, so the whole sheet stays within a few
  // hundred MB (a million rows of eight filled columns).
  std::size_t most_cells = 8u << 20;
  // Bytes kept of one cell; the rest is dropped as it is read, so a cell of megabytes never stands whole.
  std::size_t longest_cell = 64u << 20;
};

// How far the reading has come, in uncompressed bytes of the part under way; false stops the reading.
using WorksheetProgress = std::function<bool(std::size_t done, std::size_t total)>;

// The error a stopped reading leaves.
inline constexpr char kWorksheetReadingStopped[] = "the reading was stopped";

// A cell's place and where its text lies in the sheet's texts. Four numbers, no text of its own: a sheet of a
// million rows keeps its cells in one block, and a shared string stands once however many cells show it.
struct WorksheetCell {
  std::uint32_t row = 0;     // 0-based
  std::uint32_t column = 0;  // 0-based
  std::uint32_t offset = 0;  // of its text in Worksheet::texts
  std::uint32_t size = 0;    // bytes of its text, never 0
};

struct Worksheet {
  std::string name;
  // The cells that hold something, in the order the file gives them (row by row). Kept sparse: a hostile
  // sheet can name cell XFD1048576 without costing the whole grid.
  std::vector<WorksheetCell> cells;
  std::string texts;                       // the cells' texts (UTF-8), one after another
  std::size_t columns = 0;                 // one past the rightmost column that holds something
  std::size_t error_cells = 0;             // #DIV/0!, #N/A...: not taken
  std::size_t formulas_without_value = 0;  // never calculated (written by a program, not Excel): not taken
  std::size_t cut_cells = 0;               // longer than longest_cell: kept cut

  std::string_view text(const WorksheetCell& cell) const {
    return std::string_view(texts).substr(cell.offset, cell.size);
  }
  // A cell that holds text, after the others; an empty text is no cell.
  void add(std::size_t row, std::size_t column, std::string_view text);
};

// The texts of one column from top to bottom, empty cells left out.
std::vector<std::string> column_texts(const Worksheet& sheet, std::size_t column);

// The kind of the last failure read_first_worksheet reported on this thread, beside its error text (which
// stays as it is, for logs): read it at once after the call, as errno is read.
enum class WorksheetFault {
  kNone,
  kNotWorkbook,  // no zip, or a zip without a workbook or its worksheet
  kDamaged,      // a part cannot be unpacked, is not XML, or names what the workbook does not hold
  kTooLarge,     // past a limit: a part's size, the text, the rows, the columns
  kOutOfMemory,
  kStopped,  // the progress said stop
};
WorksheetFault last_worksheet_fault();

// The first worksheet of the workbook at path, in the workbook's own order; nothing, with error saying what
// was wrong, when the file is no workbook or breaks a limit.
std::optional<Worksheet> read_first_worksheet(const std::string& path, std::string& error,
                                              const WorksheetLimits& limits = {},
                                              const WorksheetProgress& progress = {});

// A number cell's value as a spreadsheet shows it in the General format or, when date is set, as a date
// ("2024-01-01", with " 12:30:00" when it has a time of day; time only when the format has no date).
enum class NumberStyle { kGeneral, kDate, kDateTime, kTime };
std::string shown_number(std::string_view value, NumberStyle style);

// "A" -> 0, "AB" -> 27; nothing for what is no column name.
std::optional<std::size_t> column_index(std::string_view letters);

}  // namespace lexomir
