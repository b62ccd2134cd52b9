#include "workbook/workbook_reader.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "workbook/zip_file.h"

namespace lexomir {
namespace {

thread_local WorksheetFault worksheet_fault = WorksheetFault::kNone;

// The error text of a failure, its kind kept for last_worksheet_fault.
std::string fail_with(WorksheetFault fault, std::string text) {
  worksheet_fault = fault;
  return text;
}

struct ZipClose {
  void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipClose>;

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

// The element's name without its namespace prefix: workbooks are written with and without one.
std::string_view local_name(const XML_Char* name) {
  std::string_view view(name);
  const std::size_t colon = view.rfind(':');
  return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

std::string_view attribute(const XML_Char** attributes, std::string_view wanted) {
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
    if (local_name(a[0]) == wanted) return a[1];
  }
  return {};
}

// One part of the zip, whole, or nothing: missing (error empty) or past the limit or damaged (error set).
std::optional<std::string> read_part(void* zip, const std::string& name, std::size_t limit,
                                     std::string& error) {
  if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK) return std::nullopt;
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    error = fail_with(WorksheetFault::kDamaged, "the workbook's part " + name + " cannot be read");
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  int got = 0;
  // The size the zip claims is not trusted: the limit is counted on what really comes out.
  while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      unzCloseCurrentFile(zip);
      error = fail_with(WorksheetFault::kTooLarge, "the workbook's part " + name + " is larger than " +
                                                       std::to_string(limit >> 20) + " MB");
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  const bool whole = unzCloseCurrentFile(zip) == UNZ_OK && got == 0;
  if (!whole) {
    error = fail_with(WorksheetFault::kDamaged, "the workbook's part " + name + " is damaged");
    return std::nullopt;
  }
  return bytes;
}

// Expat with handler's callbacks, the element names without their namespace prefix.
template <typename Handler>
Parser handler_parser(Handler& handler) {
  Parser parser(XML_ParserCreate(nullptr));
  if (!parser) return parser;
  XML_SetUserData(parser.get(), &handler);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Handler*>(data)->start(local_name(name), attributes);
      },
      [](void* data, const XML_Char* name) { static_cast<Handler*>(data)->end(local_name(name)); });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
    static_cast<Handler*>(data)->text(std::string_view(text, static_cast<std::size_t>(length)));
  });
  return parser;
}

// Runs expat over xml with handler's callbacks; false with error set when the XML is not well formed.
template <typename Handler>
bool parse(const std::string& xml, Handler& handler, const std::string& part, std::string& error) {
  const Parser parser = handler_parser(handler);
  if (!parser) {
    error = fail_with(WorksheetFault::kOutOfMemory, "out of memory");
    return false;
  }
  const std::size_t chunk = 1u << 20;
  for (std::size_t at = 0;; at += chunk) {
    const std::size_t size = std::min(chunk, xml.size() - std::min(at, xml.size()));
    const bool last = at + size >= xml.size();
    if (XML_Parse(parser.get(), xml.data() + at, static_cast<int>(size), last) != XML_STATUS_OK) {
      error =
          fail_with(WorksheetFault::kDamaged, "the workbook's part " + part + " is not well-formed XML (" +
                                                  XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
      return false;
    }
    if (handler.failed()) {
      error = handler.failure;
      XML_StopParser(parser.get(), XML_FALSE);
      return false;
    }
    if (last) return true;
  }
}

enum class Streamed { kDone, kMissing, kFailed };

// One part of the zip fed to expat as it comes out of the zip: a sheet of 700,000 rows is never held whole
// as XML. The limit is counted on what really comes out, not on the size the zip claims.
template <typename Handler>
Streamed parse_part(void* zip, const std::string& name, std::size_t limit, Handler& handler,
                    std::string& error, const WorksheetProgress& progress) {
  if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK) return Streamed::kMissing;
  unz_file_info64 info{};
  unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    error = fail_with(WorksheetFault::kDamaged, "the workbook's part " + name + " cannot be read");
    return Streamed::kFailed;
  }
  struct CloseCurrent {
    void* zip;
    ~CloseCurrent() { unzCloseCurrentFile(zip); }
  } close_current{zip};
  const Parser parser = handler_parser(handler);
  if (!parser) {
    error = fail_with(WorksheetFault::kOutOfMemory, "out of memory");
    return Streamed::kFailed;
  }
  const std::size_t total = static_cast<std::size_t>(std::min<ZPOS64_T>(info.uncompressed_size, limit));
  std::vector<char> buffer(1u << 18);
  std::size_t done = 0;
  for (;;) {
    const int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) {
      error = fail_with(WorksheetFault::kDamaged, "the workbook's part " + name + " is damaged");
      return Streamed::kFailed;
    }
    done += static_cast<std::size_t>(got);
    if (done > limit) {
      error = fail_with(WorksheetFault::kTooLarge, "the workbook's part " + name + " is larger than " +
                                                       std::to_string(limit >> 20) + " MB");
      return Streamed::kFailed;
    }
    if (XML_Parse(parser.get(), buffer.data(), got, got == 0) != XML_STATUS_OK) {
      error =
          fail_with(WorksheetFault::kDamaged, "the workbook's part " + name + " is not well-formed XML (" +
                                                  XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
      return Streamed::kFailed;
    }
    if (handler.failed()) {
      error = handler.failure;
      return Streamed::kFailed;
    }
    if (got == 0) return Streamed::kDone;
    if (progress && !progress(done, std::max(done, total))) {
      error = fail_with(WorksheetFault::kStopped, kWorksheetReadingStopped);
      return Streamed::kFailed;
    }
  }
}

// How many bytes of text fit in room, cut at a character's start.
std::size_t fitting(std::string_view text, std::size_t room) {
  if (text.size() <= room) return text.size();
  std::size_t keep = room;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return keep;
}

// Appends text to the held bytes at the end of to without letting them grow past limit, cut at a
// character's start; cut says that something was left out, and once it is set nothing more is taken.
void append_bounded(std::string& to, std::size_t held, std::string_view text, std::size_t limit, bool& cut) {
  if (cut) return;
  const std::size_t keep = fitting(text, limit - std::min(limit, held));
  to.append(text.substr(0, keep));
  cut = keep < text.size();
}

// xl/styles.xml: which cell styles (the s attribute of a cell, an index into cellXfs) show a number as a
// date or a time.
struct StylesHandler {
  std::vector<NumberStyle> styles;                             // by cell style index
  std::vector<std::pair<unsigned long, std::string>> formats;  // numFmtId -> formatCode, the custom ones
  std::string failure;
  bool in_cell_formats = false;
  bool failed() const { return false; }

  static NumberStyle style_of_code(std::string_view code) {
    bool date = false, time = false, quoted = false;
    int bracket = 0;
    for (char c : code) {
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '[') ++bracket;
      if (c == ']' && bracket > 0) --bracket;
      if (bracket > 0) continue;
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == 'y' || lower == 'd') date = true;
      if (lower == 'h' || lower == 's') time = true;
    }
    if (date && time) return NumberStyle::kDateTime;
    if (date) return NumberStyle::kDate;
    if (time) return NumberStyle::kTime;
    return NumberStyle::kGeneral;
  }

  NumberStyle style_of_id(unsigned long id) const {
    for (const auto& [custom, code] : formats) {
      if (custom == id) return style_of_code(code);
    }
    // Excel's built-in formats: 14-17 and 27-36, 50-58 (East Asian) are dates, 18-21 and 45-47 times, 22
    // both.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return NumberStyle::kDate;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return NumberStyle::kTime;
    if (id == 22) return NumberStyle::kDateTime;
    return NumberStyle::kGeneral;
  }

  void start(std::string_view element, const XML_Char** attributes) {
    if (element == "numFmt") {
      formats.emplace_back(std::strtoul(std::string(attribute(attributes, "numFmtId")).c_str(), nullptr, 10),
                           std::string(attribute(attributes, "formatCode")));
    } else if (element == "cellXfs") {
      in_cell_formats = true;
    } else if (element == "xf" && in_cell_formats && styles.size() < (1u << 16)) {
      styles.push_back(
          style_of_id(std::strtoul(std::string(attribute(attributes, "numFmtId")).c_str(), nullptr, 10)));
    }
  }
  void end(std::string_view element) {
    if (element == "cellXfs") in_cell_formats = false;
  }
  void text(std::string_view) {}
};

// xl/workbook.xml: the first sheet's name and relationship id.
struct WorkbookHandler {
  std::string name, id;
  std::string failure;
  bool failed() const { return false; }
  void start(std::string_view element, const XML_Char** attributes) {
    if (element == "sheet" && id.empty()) {
      name = attribute(attributes, "name");
      id = attribute(attributes, "id");
    }
  }
  void end(std::string_view) {}
  void text(std::string_view) {}
};

// xl/_rels/workbook.xml.rels: where a relationship id points.
struct RelationsHandler {
  std::string wanted, target;
  std::string failure;
  bool failed() const { return false; }
  void start(std::string_view element, const XML_Char** attributes) {
    if (element == "Relationship" && attribute(attributes, "Id") == wanted)
      target = attribute(attributes, "Target");
  }
  void end(std::string_view) {}
  void text(std::string_view) {}
};

// xl/sharedStrings.xml: each <si> is one string, the text of all its runs; phonetic guides (<rPh>) are not
// part of the value. The strings lie one after another in one block, each found by where it starts.
struct SharedStringsHandler {
  std::string texts;
  std::vector<std::uint32_t> starts;  // by index
  std::vector<bool> cut;              // by index: longer than longest_cell
  std::size_t texts_end = 0;          // of the last string in texts, once read
  std::size_t longest = 0;
  std::size_t limit = 0;
  std::size_t bytes = 0;
  std::string failure;
  int phonetic = 0;
  bool in_text = false;
  bool failed() const { return !failure.empty(); }
  std::size_t size(std::size_t index) const {
    return (index + 1 < starts.size() ? starts[index + 1] : texts_end) - starts[index];
  }
  void start(std::string_view element, const XML_Char**) {
    if (element == "si") {
      starts.push_back(static_cast<std::uint32_t>(texts.size()));
      cut.push_back(false);
    }
    if (element == "rPh") ++phonetic;
    if (element == "t") in_text = phonetic == 0 && !starts.empty();
  }
  void end(std::string_view element) {
    if (element == "rPh") --phonetic;
    if (element == "t") in_text = false;
  }
  void text(std::string_view text) {
    if (!in_text) return;
    // Bounded by the part's size, so its strings' offsets fit in 32 bits.
    bytes += text.size();
    if (bytes > limit) {
      failure = fail_with(WorksheetFault::kTooLarge, "the workbook's strings are larger than its limit");
      return;
    }
    bool was_cut = cut.back();
    append_bounded(texts, texts.size() - starts.back(), text, longest, was_cut);
    cut.back() = was_cut;
  }
};

struct SheetHandler {
  const SharedStringsHandler* shared = nullptr;
  const std::vector<NumberStyle>* styles = nullptr;
  WorksheetLimits limits;
  Worksheet* sheet = nullptr;  // its texts begin with the shared strings
  std::string failure;

  std::size_t row = 0;     // 1-based, 0 before the first <row>
  std::size_t column = 0;  // 0-based column of the cell under way
  std::string type;        // its t attribute
  std::string value;       // <v> or the inline string's text
  std::size_t style = 0;   // its s attribute
  bool formula = false, value_cut = false;
  bool in_cell = false, collecting = false;
  std::size_t error_cells = 0, formulas_without_value = 0, cut_cells = 0;
  int phonetic = 0;

  bool failed() const { return !failure.empty(); }

  void start(std::string_view element, const XML_Char** attributes) {
    // Expat goes on to the end of the chunk under way: the first fault is the one to tell.
    if (failed()) return;
    if (element == "row") {
      const std::string_view r = attribute(attributes, "r");
      if (r.empty()) {
        ++row;
      } else if (const std::optional<std::size_t> number = row_number(r); number && *number > 0) {
        row = *number;
      } else {
        failure =
            "a row of the worksheet is numbered '" + shown_attribute(r) + "' (rows are numbered from 1)";
        return;
      }
      if (row > limits.most_rows)
        failure = fail_with(WorksheetFault::kTooLarge, "the worksheet has more rows than a worksheet holds");
      column = 0;
    } else if (element == "c") {
      in_cell = true;
      type = attribute(attributes, "t");
      style = std::strtoul(std::string(attribute(attributes, "s")).c_str(), nullptr, 10);
      value.clear();
      formula = value_cut = false;
      const std::string_view reference = attribute(attributes, "r");
      const std::size_t letters = reference.find_first_of("0123456789");
      if (const auto index = column_index(reference.substr(0, letters)); index && !reference.empty()) {
        column = *index;
      }
      if (column >= limits.most_columns)
        failure =
            fail_with(WorksheetFault::kTooLarge, "the worksheet has more columns than a worksheet holds");
    } else if (element == "rPh") {
      ++phonetic;
    } else if (in_cell && element == "f") {
      formula = true;
    } else if (in_cell && (element == "v" || element == "t")) {
      collecting = phonetic == 0;
    }
  }

  void end(std::string_view element) {
    if (element == "rPh") {
      --phonetic;
    } else if (element == "v" || element == "t") {
      collecting = false;
    } else if (element == "c") {
      store();
      in_cell = false;
      ++column;
    }
  }

  void text(std::string_view text) {
    if (collecting) append_bounded(value, value.size(), text, limits.longest_cell, value_cut);
  }

  void store() {
    if (failed()) return;
    if (row == 0) return;
    if (type == "e") {
      // "#DIV/0!" is what the sheet shows, not what the cell holds.
      ++error_cells;
      return;
    }
    if (formula && value.empty()) {
      ++formulas_without_value;
      return;
    }
    bool cut = value_cut;
    bool shared_text = false;
    std::size_t offset = 0, size = 0;
    if (type == "s") {
      const unsigned long index = std::strtoul(value.c_str(), nullptr, 10);
      if (shared == nullptr || index >= shared->starts.size()) {
        failure = fail_with(WorksheetFault::kDamaged, "a cell names a string the workbook does not hold");
        return;
      }
      shared_text = true;
      offset = shared->starts[index];
      size = shared->size(index);
      cut = shared->cut[index];
    } else if (type == "b") {
      value = value == "1" ? "TRUE" : "FALSE";
    } else if (type.empty() || type == "n") {
      const NumberStyle shown =
          styles != nullptr && style < styles->size() ? (*styles)[style] : NumberStyle::kGeneral;
      value = shown_number(value, shown);
    }
    if (!shared_text) size = value.size();  // inline strings, formulas' stored strings, numbers
    if (size == 0) return;
    if (cut) ++cut_cells;
    // Counted as if each cell held its own copy: the titles taken from the cells are copies, and they are
    // what a hostile workbook multiplies.
    if (size > limits.most_text - text_bytes) {
      failure =
          "the worksheet's cells hold more than " + std::to_string(limits.most_text >> 20) + " MB of text";
      return;
    }
    if (sheet->cells.size() >= limits.most_cells) {
      failure = fail_with(WorksheetFault::kTooLarge, "the worksheet has more than " +
                                                         std::to_string(limits.most_cells) +
                                                         " cells that hold something");
      return;
    }
    if (column >= cells_in_column.size()) cells_in_column.resize(column + 1, 0);
    if (++cells_in_column[column] > limits.most_rows) {
      failure =
          fail_with(WorksheetFault::kTooLarge,
                    "a column of the worksheet has more cells than a worksheet has rows (its rows repeat)");
      return;
    }
    if (!shared_text) {
      offset = sheet->texts.size();
      if (offset + size > std::numeric_limits<std::uint32_t>::max()) {
        failure = fail_with(WorksheetFault::kTooLarge, "the worksheet's cells hold more text than can be read");
        return;
      }
      sheet->texts += value;
    }
    text_bytes += size;
    sheet->columns = std::max(sheet->columns, column + 1);
    sheet->cells.push_back({static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(column),
                            static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)});
  }

  std::size_t text_bytes = 0;
  std::vector<std::size_t> cells_in_column;

 private:
  static std::optional<std::size_t> row_number(std::string_view r) {
    if (r.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    if (r.size() > 9) return std::numeric_limits<std::size_t>::max();  // past any limit, without overflow
    return std::strtoul(std::string(r).c_str(), nullptr, 10);
  }

  // An attribute of a hostile file as a message may show it: short, and printable ASCII only.
  static std::string shown_attribute(std::string_view r) {
    std::string shown(r.substr(0, 12));
    for (char& c : shown) {
      if (c < 0x20 || c > 0x7E) c = '?';
    }
    return shown + (r.size() > 12 ? "..." : "");
  }
};

std::string resolve_target(std::string target) {
  if (target.empty()) return "xl/worksheets/sheet1.xml";
  if (target.front() == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

std::string shown_number(std::string_view value, NumberStyle style) {
  const std::string written(value);
  char* end = nullptr;
  const double number = std::strtod(written.c_str(), &end);
  if (end == written.c_str() || *end != '\0' || !std::isfinite(number)) return written;
  char shown[64];
  if (style != NumberStyle::kGeneral && number >= 0 && number < 2958466) {  // up to 9999-12-31
    // Serial days from 1899-12-30 (Excel's 1900 system; its fictional 1900-02-29 is day 60).
    const double whole_days = std::floor(number);
    long seconds = std::lround((number - whole_days) * 86400.0);
    long days = static_cast<long>(whole_days) + seconds / 86400;
    seconds %= 86400;
    // Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
    const long z = days - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char date[64], time[64];
    std::snprintf(date, sizeof date, "%04ld-%02ld-%02ld", year, month, day);
    std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (style == NumberStyle::kDate) return date;
    if (style == NumberStyle::kTime) return time;
    return std::string(date) + " " + time;
  }
  // General shows what a person would write: 100000 rather than 1E+5, 0.3 rather than 0.30000000000000004.
  if (std::fabs(number) < 1e15 && (number == 0 || std::fabs(number) >= 1e-9)) {
    std::snprintf(shown, sizeof shown, "%.15g", number);
    if (std::strchr(shown, 'e') == nullptr) return shown;
    std::snprintf(shown, sizeof shown, "%.10f", number);
    std::string fixed(shown);
    if (fixed.find('.') != std::string::npos) {
      fixed.erase(fixed.find_last_not_of('0') + 1);
      if (fixed.back() == '.') fixed.pop_back();
    }
    return fixed;
  }
  std::snprintf(shown, sizeof shown, "%.15G", number);
  return shown;
}

void Worksheet::add(std::size_t row, std::size_t column, std::string_view text) {
  if (text.empty()) return;
  cells.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column),
                   static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(text.size())});
  texts += text;
  columns = std::max(columns, column + 1);
}

std::vector<std::string> column_texts(const Worksheet& sheet, std::size_t column) {
  std::vector<const WorksheetCell*> picked;
  for (const WorksheetCell& cell : sheet.cells) {
    if (cell.column == column) picked.push_back(&cell);
  }
  // Files list rows in order, but nothing makes them: the row numbers decide.
  std::stable_sort(picked.begin(), picked.end(),
                   [](const WorksheetCell* a, const WorksheetCell* b) { return a->row < b->row; });
  std::vector<std::string> texts;
  texts.reserve(picked.size());
  for (const WorksheetCell* cell : picked) texts.emplace_back(sheet.text(*cell));
  return texts;
}

std::optional<std::size_t> column_index(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  std::size_t index = 0;
  for (char c : letters) {
    if (c < 'A' || c > 'Z') return std::nullopt;
    index = index * 26 + static_cast<std::size_t>(c - 'A' + 1);
  }
  return index - 1;
}

std::optional<Worksheet> read_first_worksheet(const std::string& path, std::string& error,
                                              const WorksheetLimits& limits,
                                              const WorksheetProgress& progress) {
  error.clear();
  worksheet_fault = WorksheetFault::kNone;
  const Zip zip(open_zip_for_reading(path));
  if (!zip) {
    error = fail_with(WorksheetFault::kNotWorkbook, "'" + path + "' is not an .xlsx workbook");
    return std::nullopt;
  }
  const std::optional<std::string> workbook_xml =
      read_part(zip.get(), "xl/workbook.xml", limits.largest_part, error);
  if (!workbook_xml) {
    if (error.empty())
      error = fail_with(WorksheetFault::kNotWorkbook,
                        "'" + path + "' is not an .xlsx workbook (it has no xl/workbook.xml)");
    return std::nullopt;
  }
  WorkbookHandler workbook;
  if (!parse(*workbook_xml, workbook, "xl/workbook.xml", error)) return std::nullopt;

  std::string target;
  if (!workbook.id.empty()) {
    if (const auto rels = read_part(zip.get(), "xl/_rels/workbook.xml.rels", limits.largest_part, error)) {
      RelationsHandler relations;
      relations.wanted = workbook.id;
      if (!parse(*rels, relations, "xl/_rels/workbook.xml.rels", error)) return std::nullopt;
      target = relations.target;
    } else if (!error.empty()) {
      return std::nullopt;
    }
  }

  StylesHandler styles;
  if (parse_part(zip.get(), "xl/styles.xml", limits.largest_part, styles, error, progress) ==
      Streamed::kFailed) {
    return std::nullopt;
  }

  SharedStringsHandler shared;
  shared.limit = limits.largest_part;
  shared.longest = limits.longest_cell;
  if (parse_part(zip.get(), "xl/sharedStrings.xml", limits.largest_part, shared, error, progress) ==
      Streamed::kFailed) {
    return std::nullopt;
  }

  Worksheet read;
  read.name = workbook.name;
  shared.texts_end = shared.texts.size();
  read.texts = std::move(shared.texts);
  const std::string sheet_part = resolve_target(target);
  SheetHandler sheet;
  sheet.shared = &shared;
  sheet.styles = &styles.styles;
  sheet.limits = limits;
  sheet.sheet = &read;
  switch (parse_part(zip.get(), sheet_part, limits.largest_sheet, sheet, error, progress)) {
    case Streamed::kMissing:
      error = fail_with(WorksheetFault::kNotWorkbook, "the workbook has no worksheet " + sheet_part);
      return std::nullopt;
    case Streamed::kFailed:
      return std::nullopt;
    case Streamed::kDone:
      break;
  }
  read.error_cells = sheet.error_cells;
  read.formulas_without_value = sheet.formulas_without_value;
  read.cut_cells = sheet.cut_cells;
  return read;
}

WorksheetFault last_worksheet_fault() { return worksheet_fault; }

}  // namespace lexomir
