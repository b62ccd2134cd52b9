// Files of titles as Excel, WPS and Notepad save them, told apart and read as UTF-8.
#include <gtest/gtest.h>

#include "text/file_encoding.h"

namespace lexomir::testing {
namespace {

// One file sample. bytes is the raw file, found is the verdict guess_file_encoding must reach, and
// utf8 is what file_text_as_utf8 must give; "<nothing>" stands for no value.
struct FileCase {
  const char* name;
  std::string bytes;
  FileEncoding found;
  std::string utf8;  // what the file says
};

// The two CRLF-ended lines in UTF-8, used both as the UTF-8 input and as the expected reading of
// every other encoding of the same titles.
const std::string kTitles = "北京大学\r\n图书馆\r\n";

class FileEncodingTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileEncodingTest, IsToldApartAndRead) {
  const FileCase& c = GetParam();
  // The guessed encoding, not the expected one, is passed on to file_text_as_utf8, so a wrong
  // guess also shows up in the text check.
  const FileEncoding found = guess_file_encoding(c.bytes);
  // The check compares names rather than enum values, so a failure prints readable encoding names.
  EXPECT_EQ(file_encoding_name(found), file_encoding_name(c.found));
  EXPECT_EQ(file_text_as_utf8(c.bytes, found).value_or("<nothing>"), c.utf8);
}

// The rows include UTF-16 detected without a BOM, an odd last UTF-16 byte read as U+FFFD (EF BF
// BD), and a GBK lead byte with no second byte, which makes the file unknown rather than GBK.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileEncodingTest,
    ::testing::Values(FileCase{"Utf8", kTitles, FileEncoding::kUtf8, kTitles},
                      FileCase{"Ascii", "abc\n", FileEncoding::kUtf8, "abc\n"},
                      FileCase{"Empty", "", FileEncoding::kUtf8, ""},
                      FileCase{"Utf8WithBom", "\xEF\xBB\xBF" + kTitles, FileEncoding::kUtf8WithBom, kTitles},
                      FileCase{"Gbk", "\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7\r\n\xCD\xBC\xCA\xE9\xB9\xDD\r\n",
                               FileEncoding::kGbk, kTitles},
                      FileCase{"GbkEuro", "\x80", FileEncoding::kGbk, "\xE2\x82\xAC"},
                      FileCase{"Utf16LeWithBom", std::string("\xFF\xFE\x17\x53\xAC\x4E\n\0", 8),
                               FileEncoding::kUtf16Le, "北京\n"},
                      FileCase{"Utf16BeWithBom", std::string("\xFE\xFF\x53\x17\x4E\xAC\0\n", 8),
                               FileEncoding::kUtf16Be, "北京\n"},
                      FileCase{"Utf16LeWithoutBom", std::string("\x17\x53\xAC\x4E\n\0", 6),
                               FileEncoding::kUtf16Le, "北京\n"},
                      FileCase{"Utf16BeWithoutBom", std::string("\x53\x17\x4E\xAC\0\n", 6),
                               FileEncoding::kUtf16Be, "北京\n"},
                      FileCase{"Utf16OddByteAtTheEnd", std::string("\xFF\xFE\x17\x53\xAC", 5),
                               FileEncoding::kUtf16Le, "北\xEF\xBF\xBD"},
                      FileCase{"Neither", "\xFF\xFF\xFF", FileEncoding::kUnknown, "<nothing>"},
                      FileCase{"GbkCutInHalf", "\xB1\xB1\xBE", FileEncoding::kUnknown, "<nothing>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexomir::testing
