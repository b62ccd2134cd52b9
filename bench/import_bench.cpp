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

bool write_workbook(const std::string& path, const std::string& strings, const std::string& rows) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  const std::pair<const char*, std::string> parts[] = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
  for (const auto& [name, bytes] : parts) {
    if (zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK ||
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
      return false;
    }
    zipCloseFileInZip(zip);
  }
  return zipClose(zip, nullptr) == ZIP_OK;
}

// Rows of an ID and a distinct Chinese title each, as a user's sheet has them.
bool many_rows(const std::string& path, std::size_t count) {
  std::string strings = "<sst>", rows;
  strings.reserve(count * 40);
  rows.reserve(count * 90);
  for (std::size_t row = 1; row <= count; ++row) {
    const std::string n = std::to_string(row);
    strings += "<si><t>减肥食谱第" + n + "种做法</t></si>";
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" +
            std::to_string(row - 1) + "</v></c></row>";
  }
  return write_workbook(path, strings + "</sst>", rows);
}

bool one_huge_cell(const std::string& path, std::size_t characters) {
  return write_workbook(
      path, "<sst><si><t>" + std::string(characters, 'x') + "</t></si><si><t>北京</t></si></sst>",
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "make") {
    const std::string folder = argv[2];
    const bool made = many_rows(folder + "/rows-70000.xlsx", 70000) &&
                      many_rows(folder + "/rows-700000.xlsx", 700000) &&
                      one_huge_cell(folder + "/cell-2M.xlsx", 2000000) &&
                      one_huge_cell(folder + "/cell-20M.xlsx", 20000000);
    return made ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "rows") {
    return many_rows(argv[3], std::stoul(argv[2])) ? 0 : 1;
  }
  if (argc == 3 && std::string(argv[1]) == "import") {
    const auto start = std::chrono::steady_clock::now();
    const lexomir::ui::TitleList list = lexomir::ui::read_titles_file(argv[2]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld %zu %s\n", seconds, usage.ru_maxrss / 1024, list.titles.size(),
                list.ok ? "ok" : "refused");
    return list.ok ? 0 : 1;
  }
  std::fprintf(stderr, "usage: import_bench make FOLDER | rows COUNT FILE | import FILE\n");
  return 2;
}
