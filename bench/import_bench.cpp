// The batch window's import on the workbooks that froze it: a sheet of many rows and a cell of millions of
// characters. "make FOLDER" writes them (and tenth-size baselines); "import FILE" imports one and prints its
// time, its peak memory and how many titles came in. Each import runs in a process of its own, so that its
// peak is its own.
#include <minizip/zip.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "window/batch_titles.h"

namespace {

// The namespaces the parts need: kMain for the spreadsheet elements, kRelations for the r: prefix
// and as the stem of each relationship type, and kPackage as a stem completed with "content-types"
// or "relationships".
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelations[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPackage[] = "http://schemas.openxmlformats.org/package/2006/";

// A whole package, as a spreadsheet program writes it, so that other readers (the benchmarks' baselines)
// take it too.
bool write_workbook(const std::string& path, const std::string& strings, const std::string& rows) {
  // APPEND_STATUS_CREATE makes a new archive at path; if it cannot be opened, nothing is written
  // and the call fails.
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  const std::string type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  const std::string relation = std::string(kRelations) + "/";
  // The parts must agree: the content types override each xml part by name, the package
  // relationship leads to xl/workbook.xml, and the sheet's r:id "rId1" is the workbook
  // relationship that leads to sheets/sheet1.xml, while "rId2" leads to the shared strings.
  const std::pair<const char*, std::string> parts[] = {
      {"[Content_Types].xml", std::string("<Types xmlns=\"") + kPackage + "content-types\">" +
                                  "<Default Extension=\"rels\" "
                                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                                  type +
                                  "sheet.main+xml\"/>"
                                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
                                  type +
                                  "worksheet+xml\"/>"
                                  "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
                                  type + "sharedStrings+xml\"/></Types>"},
      {"_rels/.rels", std::string("<Relationships xmlns=\"") + kPackage + "relationships\">" +
                          "<Relationship Id=\"rId1\" Type=\"" + relation +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/_rels/workbook.xml.rels",
       std::string("<Relationships xmlns=\"") + kPackage + "relationships\">" +
           "<Relationship Id=\"rId1\" Type=\"" + relation +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + relation +
           "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRelations +
           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMain + "\">" + strings + "</sst>"},
      {"xl/worksheets/sheet1.xml",
       std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>"}};
  for (const auto& [name, bytes] : parts) {
    // Each part is deflated at the default level, with the zip64 flag set so that the large
    // benchmark files can be written.
    if (zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK ||
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
      return false;
    }
    // An entry is closed before the next one is opened, because minizip writes one entry at a
    // time.
    zipCloseFileInZip(zip);
  }
  // Closing writes the archive's central directory; without it the file cannot be read as a
  // package.
  return zipClose(zip, nullptr) == ZIP_OK;
}

// Rows of an ID and a distinct Chinese title each, as a user's sheet has them.
bool many_rows(const std::string& path, std::size_t count) {
  // The reserves are rough per-row sizes of the markup, so that 700,000 rows are not built by
  // repeated regrowth.
  std::string strings, rows;
  strings.reserve(count * 40);
  rows.reserve(count * 90);
  // Rows start at 1 and shared strings at 0: row 3 puts 3 in A3, and B3 points to string index 2,
  // the third <si>, whose title holds 3.
  for (std::size_t row = 1; row <= count; ++row) {
    const std::string n = std::to_string(row);
    strings += "<si><t>减肥食谱第" + n + "种做法</t></si>";
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" +
            std::to_string(row - 1) + "</v></c></row>";
  }
  return write_workbook(path, strings, rows);
}

// String 0 is the huge run of 'x' in A1, and string 1 is a short title in A2, so an import that
// gets past the huge cell still has a row to bring in.
bool one_huge_cell(const std::string& path, std::size_t characters) {
  return write_workbook(
      path, "<si><t>" + std::string(characters, 'x') + "</t></si><si><t>北京</t></si>",
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "make") {
    const std::string folder = argv[2];
    // The 70,000-row and 2M-character files are the tenth-size baselines of the other two; &&
    // stops at the first file that fails, and the exit status becomes 1.
    const bool made = many_rows(folder + "/rows-70000.xlsx", 70000) &&
                      many_rows(folder + "/rows-700000.xlsx", 700000) &&
                      one_huge_cell(folder + "/cell-2M.xlsx", 2000000) &&
                      one_huge_cell(folder + "/cell-20M.xlsx", 20000000);
    return made ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "rows") return many_rows(argv[3], std::stoul(argv[2])) ? 0 : 1;
  if (argc == 4 && std::string(argv[1]) == "cell") return one_huge_cell(argv[3], std::stoul(argv[2])) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "import") {
    // Only read_titles_file is timed, not the process start or the printing.
    const auto start = std::chrono::steady_clock::now();
    const lexomir::ui::TitleList list = lexomir::ui::read_titles_file(argv[2]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 prints megabytes.
    getrusage(RUSAGE_SELF, &usage);
    // One line: seconds, peak memory, titles read, and whether the list was accepted; a refused
    // list also makes the exit status 1.
    std::printf("%.3f %ld %zu %s\n", seconds, usage.ru_maxrss / 1024, list.titles.size(),
                list.ok ? "ok" : "refused");
    return list.ok ? 0 : 1;
  }
  // Any other arguments get the usage text and exit status 2, as cookies_bench does.
  std::fprintf(stderr,
               "usage: import_bench make FOLDER | rows COUNT FILE | cell CHARACTERS FILE | import FILE\n");
  return 2;
}
