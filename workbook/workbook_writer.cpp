#include "workbook/workbook_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "platform/files/files.h"

namespace lexomir {
namespace {

// A folder of our own for libxlsxwriter's scratch files and the finished zip, gone with the object. The name
// is new, made exclusively, and the user's alone.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
      std::filesystem::path candidate = base / ("lexomir-xlsx-" + std::to_string(random() % 1000000000000u));
      if (std::filesystem::create_directory(candidate, error)) {
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        path_ = std::move(candidate);
        return;
      }
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The first count characters of UTF-8 text, or all of it when it is shorter; never cuts a character.
std::string first_characters(const std::string& text, std::size_t count, bool& cut) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters++ == count) {
      cut = true;
      return text.substr(0, i);
    }
  }
  return text;
}

// The finished zip, whole; nothing when it cannot be read back to its end.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

// The first rows of the sheet as bars, the first row at the top as in the table.
lxw_error add_chart(lxw_workbook* workbook, lxw_worksheet* sheet, const WorkbookSheet& page) {
  const WorkbookChart& wanted = *page.chart;
  const std::size_t rows = std::min(wanted.rows, page.rows.size());
  if (rows == 0 || page.header.empty() || wanted.value_columns.empty()) return LXW_NO_ERROR;
  lxw_chart* chart = workbook_add_chart(workbook, wanted.stacked ? LXW_CHART_BAR_STACKED : LXW_CHART_BAR);
  if (chart == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  const char* name = page.name.c_str();
  const auto first = static_cast<lxw_row_t>(1);
  const auto last = static_cast<lxw_row_t>(rows);
  for (const std::size_t column : wanted.value_columns) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    if (series == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const auto label = static_cast<lxw_col_t>(wanted.label_column);
    const auto values = static_cast<lxw_col_t>(column);
    chart_series_set_categories(series, name, first, label, last, label);
    chart_series_set_values(series, name, first, values, last, values);
    chart_series_set_name_range(series, name, 0, values);
  }
  chart_title_set_name(chart, wanted.title.c_str());
  // A bar chart's vertical axis holds the names, drawn from the bottom up unless reversed.
  chart_axis_set_reverse(chart->y_axis);
  if (wanted.value_columns.size() == 1) chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
  lxw_chart_options placement{};
  placement.y_scale = std::max(1.0, static_cast<double>(rows) / 12.0);
  placement.x_scale = 1.5;
  return worksheet_insert_chart_opt(sheet, 1, static_cast<lxw_col_t>(wanted.place_column), chart, &placement);
}

}  // namespace

WorkbookWritten write_workbook(const std::string& path, std::vector<WorkbookSheet> sheets) {
  WorkbookWritten written;
  ScratchFolder scratch;
  if (scratch.path().empty()) {
    written.error = "cannot make a temporary folder";
    written.fault = WorkbookFault::kBuilding;
    return written;
  }
  // libxlsxwriter opens files by names in the system's code page (UTF-8 on Linux, the ANSI code page on
  // Windows), which is what the path's own narrow form is.
  const std::filesystem::path zip_path = scratch.path() / "book.xlsx";
  const std::string zip_name = zip_path.string();
  std::string scratch_name = scratch.path().string();
  lxw_workbook_options options{};
  options.tmpdir = scratch_name.data();
  lxw_workbook* workbook = workbook_new_opt(zip_name.c_str(), &options);
  if (workbook == nullptr) {
    written.error = "cannot start the workbook";
    written.fault = WorkbookFault::kBuilding;
    return written;
  }
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);

  lxw_error failed = LXW_NO_ERROR;
  auto text_cell = [&](lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& text,
                       lxw_format* format) {
    if (text.empty() || failed != LXW_NO_ERROR) return;
    bool cut = false;
    const std::string shown = first_characters(text, kLongestCellCharacters, cut);
    if (cut) ++written.cells_cut;
    failed = worksheet_write_string(sheet, row, column, shown.c_str(), format);
  };
  for (WorkbookSheet& page : sheets) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, page.name.c_str());
    if (sheet == nullptr) {
      written.error = "cannot add the sheet " + page.name;
      written.fault = WorkbookFault::kBuilding;
      workbook_close(workbook);
      return written;
    }
    for (std::size_t c = 0; c < page.header.size(); ++c) {
      text_cell(sheet, 0, static_cast<lxw_col_t>(c), page.header[c], bold);
    }
    if (!page.header.empty()) worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t row = page.header.empty() ? 0 : 1;
    for (std::vector<WorkbookCell>& cells : page.rows) {
      if (row >= LXW_ROW_MAX) {
        failed = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
        break;
      }
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].number) {
          if (failed == LXW_NO_ERROR)
            failed = worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c), *cells[c].number, nullptr);
        } else {
          text_cell(sheet, row, static_cast<lxw_col_t>(c), cells[c].text, nullptr);
        }
      }
      std::vector<WorkbookCell>().swap(cells);  // the chart counts the rows, never reads them back
      ++row;
    }
    if (page.chart && failed == LXW_NO_ERROR) failed = add_chart(workbook, sheet, page);
  }
  const lxw_error closed = workbook_close(workbook);
  if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
    written.error =
        std::string("cannot write the workbook: ") + lxw_strerror(failed != LXW_NO_ERROR ? failed : closed);
    written.fault = failed == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE ? WorkbookFault::kTooManyRows
                                                                     : WorkbookFault::kBuilding;
    return written;
  }
  // A workbook that cannot be read back whole must not replace the user's file with nothing.
  const std::optional<std::string> book = read_whole(zip_path);
  if (!book) {
    written.error = "cannot read back the workbook written";
    written.fault = WorkbookFault::kBuilding;
    return written;
  }
  platform::ReplaceOptions replace;
  replace.links = platform::LinkHandling::kReplaceTarget;
  written.ok = platform::replace_content(path, *book, replace, written.error);
  if (!written.ok) {
    written.fault = WorkbookFault::kSaving;
    written.file_fault = platform::last_file_fault();
  }
  return written;
}

}  // namespace lexomir
