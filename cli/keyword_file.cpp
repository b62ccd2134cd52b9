/*
 * Reads the --keywords file whole, strips a UTF-8 byte-order mark, converts the bytes to GBK with
 * the questions' converter and splits them with keyword_list; at each failure it fills error with
 * one line quoting the file and returns nothing.
 */
#include "cli/keyword_file.h"

#include "batch/keyword_check.h"
#include "batch/runner.h"
#include "batch/terminal_text.h"
#include "platform/files/files.h"

namespace lexomir {

namespace {
// A list of keywords a person keeps; a larger file is some other file given by mistake.
constexpr std::size_t kLargestKeywordFile = 4 * 1024 * 1024;
}  // namespace

std::optional<TextArray> read_keyword_file(const std::string& path, TerminalEncoding encoding,
                                           std::string& error) {
  const std::string shown = "'" + escape_controls(path, encoding) + "'";
  std::string why;
  std::optional<std::string> bytes = platform::read_regular_file(path, kLargestKeywordFile, true, why);
  if (!bytes) {
    // An empty why from the reader is reported as a missing file.
    error = "cannot read the keyword file " + shown + (why.empty() ? ": no such file" : ": " + why);
    return std::nullopt;
  }
  // Only under UTF-8: a byte-order mark left in place would reach the converter in front of the
  // first keyword.
  if (encoding == TerminalEncoding::kUtf8 && bytes->rfind("\xEF\xBB\xBF", 0) == 0) bytes->erase(0, 3);
  const std::optional<Text> gbk = question_to_gbk(*bytes, encoding);
  if (!gbk) {
    error = "the keyword file " + shown + " is not valid " +
            (encoding == TerminalEncoding::kGbk ? "GBK" : "UTF-8; if it is GBK, say --encoding gbk");
    return std::nullopt;
  }
  TextArray keywords = keyword_list(*gbk);
  if (keywords.empty()) {
    error = "the keyword file " + shown + " holds no keyword (one per line)";
    return std::nullopt;
  }
  return keywords;
}

}  // namespace lexomir
