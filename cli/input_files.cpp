/*
 * Looks over the input files before any question is asked and returns the first encoding mismatch
 * as a user message, or an empty string. Each regular file is read whole, its encoding guessed,
 * and fault_of weighs that guess against the chosen terminal encoding. UTF-16 is always refused,
 * and GBK or non-ASCII UTF-8 is refused only when the other encoding was chosen.
 */
#include "cli/input_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/files.h"
#include "text/file_encoding.h"

namespace lexomir {

namespace {

bool has_bom(const std::string& bytes, FileEncoding encoding) {
  // rfind with position 0 is a starts-with test for the byte-order mark.
  if (encoding == FileEncoding::kUtf16Le) return bytes.rfind("\xFF\xFE", 0) == 0;
  if (encoding == FileEncoding::kUtf16Be) return bytes.rfind("\xFE\xFF", 0) == 0;
  return false;
}

std::string fault_of(const std::string& file, const std::string& bytes, TerminalEncoding chosen) {
  const FileEncoding found = guess_file_encoding(bytes);
  const std::string looks = "'" + file + "' looks like " + std::string(file_encoding_name(found));
  switch (found) {
    case FileEncoding::kUtf16Le:
    case FileEncoding::kUtf16Be:
      return looks + (has_bom(bytes, found) ? " (by its byte-order mark)" : " (by its zero bytes)") +
             ", which is not read here: save it as UTF-8, or as GBK and say --encoding gbk";
    case FileEncoding::kGbk:
      if (chosen == TerminalEncoding::kUtf8) return looks + ", not UTF-8: to read it, say --encoding gbk";
      return {};
    case FileEncoding::kUtf8WithBom:
    case FileEncoding::kUtf8: {
      // A file of pure ASCII is valid in both encodings, so under GBK it is let through.
      const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
      if (chosen == TerminalEncoding::kGbk && !ascii)
        return looks + ", not GBK: to read it, say --encoding utf-8";
      return {};
    }
    case FileEncoding::kUnknown:
      // Neither one thing nor the other: each line that cannot be read says so itself.
      return {};
  }
  return {};
}

}  // namespace

std::string input_encoding_fault(const std::vector<std::string>& files, TerminalEncoding encoding) {
  for (const std::string& file : files) {
    std::error_code failed;
    const std::filesystem::path name = platform::system_path(file);
    // Missing, non-regular or unopenable files are passed over here without any fault.
    if (!std::filesystem::is_regular_file(name, failed)) continue;
    std::ifstream in(name, std::ios::binary);
    if (!in) continue;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The first file with a fault ends the scan; later files are not read.
    if (std::string fault = fault_of(file, bytes.str(), encoding); !fault.empty()) return fault;
  }
  return {};
}

}  // namespace lexomir
