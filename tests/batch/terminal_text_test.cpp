// Text from a page or a user on its way to a terminal: controls made visible, characters left whole.
#include "batch/terminal_text.h"

#include <gtest/gtest.h>

namespace lexomir {
namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  TerminalEncoding encoding;
  KeptLayout kept;
  std::string shown;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ControlsBecomeVisibleAndTextStays) {
  const EscapeCase& row = GetParam();
  const std::string once = escape_controls(row.text, row.encoding, row.kept);
  EXPECT_EQ(once, row.shown);
  // Messages pass through it again on their way out: a second pass changes nothing.
  EXPECT_EQ(escape_controls(once, row.encoding, row.kept), once);
}

constexpr auto kUtf8 = TerminalEncoding::kUtf8;
constexpr auto kGbk = TerminalEncoding::kGbk;
constexpr auto kTab = KeptLayout::kTab;
constexpr auto kCsv = KeptLayout::kTabAndLineBreaks;

const EscapeCase kEscapeCases[] = {
    {"RetitleAndErase", "\x1b]0;x\x07\x1b[2J", kUtf8, kTab, "\\x1B]0;x\\x07\\x1B[2J"},
    {"TabStaysDelGoes", "a\tb\x7f", kUtf8, kTab, "a\tb\\x7F"},
    {"LineBreaksOnATerminal", "a\r\nb", kUtf8, kTab, "a\\x0D\\x0Ab"},
    {"LineBreaksInACsvCell", "a\r\n\tb\x1b", kUtf8, kCsv, "a\r\n\tb\\x1B"},
    {"Utf8C1Csi",
     "a\xC2\x9B"
     "2J",
     kUtf8, kTab, "a\\u009B2J"},
    {"Utf8ChineseWhole", "\xE5\x8C\x97\xE4\xBA\xAC", kUtf8, kTab, "\xE5\x8C\x97\xE4\xBA\xAC"},
    // A lead byte takes the byte after it only when that byte can end a GBK character.
    {"GbkLeadBeforeEsc", "\x81\x1b[2J", kGbk, kTab, "\\x81\\x1B[2J"},
    {"GbkLeadBeforeDel", "\xB1\x7F", kGbk, kTab, "\\xB1\\x7F"},
    {"GbkLeadAtTheEnd", "ab\xB1", kGbk, kCsv, "ab\\xB1"},
    {"GbkLeadBeforeLineBreakInCsv", "\xB1\n", kGbk, kCsv, "\\xB1\n"},
    {"GbkTrailLikeBackslash", "\x81\x5C\xB1\xB1", kGbk, kTab, "\x81\x5C\xB1\xB1"},
    {"GbkTrailLikeC1", "\xB1\x9B", kGbk, kTab, "\xB1\x9B"},
    {"GbkEuro", "\x80", kGbk, kTab, "\x80"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexomir
