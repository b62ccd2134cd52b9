#include "workbook/workbook_reader.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

#include "workbook/zip_file.h"

namespace lexomir {
namespace {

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
    error = "the workbook's part " + name + " cannot be read";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  int got = 0;
  // The size the zip claims is not trusted: the limit is counted on what really comes out.
  while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      unzCloseCurrentFile(zip);
      error = "the workbook's part " + name + " is larger than " + std::to_string(limit >> 20) + " MB";
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  const bool whole = unzCloseCurrentFile(zip) == UNZ_OK && got == 0;
  if (!whole) {
    error = "the workbook's part " + name + " is damaged";
    return std::nullopt;
  }
  return bytes;
}

// Runs expat over xml with handler's callbacks; false with error set when the XML is not well formed.
template <typename Handler>
bool parse(const std::string& xml, Handler& handler, const std::string& part, std::string& error) {
  const Parser parser(XML_ParserCreate(nullptr));
  if (!parser) {
    error = "out of memory";
    return false;
  }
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
  const std::size_t chunk = 1u << 20;
  for (std::size_t at = 0;; at += chunk) {
    const std::size_t size = std::min(chunk, xml.size() - std::min(at, xml.size()));
    const bool last = at + size >= xml.size();
    if (XML_Parse(parser.get(), xml.data() + at, static_cast<int>(size), last) != XML_STATUS_OK) {
      error = "the workbook's part " + part + " is not well-formed XML (" +
              XML_ErrorString(XML_GetErrorCode(parser.get())) + ")";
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
// part of the value.
struct SharedStringsHandler {
  std::vector<std::string> strings;
  std::size_t limit = 0;
  std::size_t bytes = 0;
  std::string failure;
  int phonetic = 0;
  bool in_text = false;
  bool failed() const { return !failure.empty(); }
  void start(std::string_view element, const XML_Char**) {
    if (element == "si") strings.emplace_back();
    if (element == "rPh") ++phonetic;
    if (element == "t") in_text = phonetic == 0 && !strings.empty();
  }
  void end(std::string_view element) {
    if (element == "rPh") --phonetic;
    if (element == "t") in_text = false;
  }
  void text(std::string_view text) {
    if (!in_text) return;
    bytes += text.size();
    if (bytes > limit) failure = "the workbook's strings are larger than its limit";
    strings.back() += text;
  }
};

struct SheetHandler {
  const std::vector<std::string>* shared = nullptr;
  WorksheetLimits limits;
  std::vector<WorksheetCell> cells;
  std::size_t columns = 0;
  std::string failure;

  std::size_t row = 0;     // 1-based, 0 before the first <row>
  std::size_t column = 0;  // 0-based column of the cell under way
  std::string type;        // its t attribute
  std::string value;       // <v> or the inline string's text
  bool in_cell = false, collecting = false;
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
      if (row > limits.most_rows) failure = "the worksheet has more rows than a worksheet holds";
      column = 0;
    } else if (element == "c") {
      in_cell = true;
      type = attribute(attributes, "t");
      value.clear();
      const std::string_view reference = attribute(attributes, "r");
      const std::size_t letters = reference.find_first_of("0123456789");
      if (const auto index = column_index(reference.substr(0, letters)); index && !reference.empty()) {
        column = *index;
      }
      if (column >= limits.most_columns) failure = "the worksheet has more columns than a worksheet holds";
    } else if (element == "rPh") {
      ++phonetic;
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
    if (collecting) value += text;
  }

  void store() {
    if (failed()) return;
    const std::string* text = &value;  // numbers as written, inline strings, formulas' last values, errors
    if (type == "s") {
      const unsigned long index = std::strtoul(value.c_str(), nullptr, 10);
      if (shared == nullptr || index >= shared->size()) {
        failure = "a cell names a string the workbook does not hold";
        return;
      }
      text = &(*shared)[index];
    } else if (type == "b") {
      value = value == "1" ? "TRUE" : "FALSE";
    }
    if (text->empty() || row == 0) return;
    // Counted before the copy: the copies are what a hostile workbook multiplies.
    if (text->size() > limits.most_text - text_bytes) {
      failure =
          "the worksheet's cells hold more than " + std::to_string(limits.most_text >> 20) + " MB of text";
      return;
    }
    if (column >= cells_in_column.size()) cells_in_column.resize(column + 1, 0);
    if (++cells_in_column[column] > limits.most_rows) {
      failure = "a column of the worksheet has more cells than a worksheet has rows (its rows repeat)";
      return;
    }
    text_bytes += text->size();
    columns = std::max(columns, column + 1);
    cells.push_back({row - 1, column, *text});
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
  for (const WorksheetCell* cell : picked) texts.push_back(cell->text);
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
                                              const WorksheetLimits& limits) {
  error.clear();
  const Zip zip(open_zip_for_reading(path));
  if (!zip) {
    error = "'" + path + "' is not an .xlsx workbook";
    return std::nullopt;
  }
  const std::optional<std::string> workbook_xml =
      read_part(zip.get(), "xl/workbook.xml", limits.largest_part, error);
  if (!workbook_xml) {
    if (error.empty()) error = "'" + path + "' is not an .xlsx workbook (it has no xl/workbook.xml)";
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

  SharedStringsHandler shared;
  shared.limit = limits.largest_part;
  if (const auto strings = read_part(zip.get(), "xl/sharedStrings.xml", limits.largest_part, error)) {
    if (!parse(*strings, shared, "xl/sharedStrings.xml", error)) return std::nullopt;
  } else if (!error.empty()) {
    return std::nullopt;
  }

  const std::string sheet_part = resolve_target(target);
  const std::optional<std::string> sheet_xml = read_part(zip.get(), sheet_part, limits.largest_part, error);
  if (!sheet_xml) {
    if (error.empty()) error = "the workbook has no worksheet " + sheet_part;
    return std::nullopt;
  }
  SheetHandler sheet;
  sheet.shared = &shared.strings;
  sheet.limits = limits;
  if (!parse(*sheet_xml, sheet, sheet_part, error)) return std::nullopt;
  return Worksheet{workbook.name, std::move(sheet.cells), sheet.columns};
}

}  // namespace lexomir
