/*
 * Checks the byte-oriented GBK text primitives: search, replacement, splitting, cutting by byte
 * counts, trimming, case folding, comparison, byte buffers and number reading. Each family uses a
 * row struct, a TestWithParam fixture and row_name for test names. Positions are 1-based. Starts
 * and counts outside the text are clamped or give empty results instead of failing. A lead byte
 * always takes the next byte as its second half, so an ASCII-looking second byte never matches,
 * splits or folds on its own.
 */
#include "text/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace lexomir {
namespace {

// The extreme int values probe clamping at both ends, where sums such as start plus length would
// leave the int range.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// GBK samples. 丄 is 81 41: its second byte is the letter 'A'. 中 is D6 D0, 文 is CE C4.
const Text kShang = "\x81\x41";
// 中 and 文 are ordinary two-byte characters whose second bytes are not ASCII, unlike 丄.
const Text kZhong = "\xD6\xD0";
const Text kWen = "\xCE\xC4";
// The full-width space, the only two-byte blank trim_blanks removes; it also serves as a two-byte
// separator.
const Text kFullSpace = "\xA1\xA1";

// Any row struct with a name member can use this to name its instantiated tests.
template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// ---- search ----

struct SearchRow {
  std::string name;
  Text text;
  Text sought;
  // std::nullopt leaves the start to the function's default.
  std::optional<int> start;
  bool ignore_case;
  // The expected 1-based byte position of the match, or -1 when there is none.
  int expected;
};

class SearchTest : public ::testing::TestWithParam<SearchRow> {};

TEST_P(SearchTest, FindsFirstOccurrenceOnCharacterBoundary) {
  const SearchRow& row = GetParam();
  EXPECT_EQ(search(row.text, row.sought, row.start, row.ignore_case), row.expected);
}

// Example: in 81 41 41 the first 'A' is 丄's second byte, so the match is at 3. An empty sought
// text is found at 1 even from start 3, but start 4 on a 3-byte text gives -1, and so does empty
// in empty. kIntMin is read as 1 and kIntMax as past the end.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchTest,
    ::testing::Values(SearchRow{"SecondByteIsNeverCandidate", kShang + "A", "A", std::nullopt, false, 3},
                      SearchRow{"SecondByteNotFoundIgnoringCase", kShang + "b", "a", std::nullopt, true, -1},
                      SearchRow{"FoldsOnlyOneByteCharacters", kShang, "\x81\x61", std::nullopt, true, -1},
                      SearchRow{"MatchStraddlingCharactersNotFound", "\xA1\xB0\xA1", "\xB0\xA1", std::nullopt,
                                false, -1},
                      SearchRow{"AfterTwoByteCharacters", kZhong + kWen + "x", "x", std::nullopt, false, 5},
                      SearchRow{"TwoByteSought", "a" + kZhong + kWen, kWen, std::nullopt, false, 4},
                      SearchRow{"EmptyInText", "abc", "", std::nullopt, false, 1},
                      SearchRow{"EmptyFromLaterStartStillOne", "abc", "", 3, false, 1},
                      SearchRow{"EmptyPastEnd", "abc", "", 4, false, -1},
                      SearchRow{"EmptyInEmpty", "", "", std::nullopt, false, -1},
                      SearchRow{"StartBeyondEnd", "abc", "c", 5, false, -1},
                      SearchRow{"StartAtMatch", "abcabc", "abc", 4, false, 4},
                      SearchRow{"StartZeroMeansOne", "abc", "a", 0, false, 1},
                      SearchRow{"NegativeStart", "abc", "a", -7, false, 1},
                      SearchRow{"HugeStart", "abc", "a", kIntMax, false, -1},
                      SearchRow{"MinimumStart", "abc", "c", kIntMin, false, 3},
                      SearchRow{"ExactByDefault", "abc", "B", std::nullopt, false, -1},
                      SearchRow{"IgnoringCase", "abc", "B", std::nullopt, true, 2},
                      SearchRow{"SoughtLongerThanText", "ab", "abc", std::nullopt, false, -1},
                      SearchRow{"SoughtInEmptyText", "", "a", std::nullopt, false, -1},
                      SearchRow{"LoneLeadByteAtEndMatchesItself", "a\x81", "\x81", std::nullopt, false, 2},
                      SearchRow{"LoneLeadByteAtEndNoOverread", "a\x81", "\x81\x41", std::nullopt, false, -1},
                      SearchRow{"StartOnSecondByteWalksFromThere", kShang + "A", "A", 2, false, 2}),
    row_name<SearchRow>);

// ---- replace occurrences ----

struct ReplaceRow {
  std::string name;
  Text text;
  Text old_text;
  Text new_text;
  std::optional<int> start;
  // -1 means no limit, 0 changes nothing.
  int count;
  // The flag is the reverse of search's ignore_case: false here ignores case.
  bool exact_case;
  Text expected;
};

class ReplaceTest : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceTest, ReplacesLeftToRightWithoutOverlap) {
  const ReplaceRow& row = GetParam();
  EXPECT_EQ(replace_occurrences(row.text, row.old_text, row.new_text, row.start, row.count, row.exact_case),
            row.expected);
}

// Example "StartTwo": in "aaaa" from byte 2, bytes 2 and 3 become "b" and the lone last "a" has no
// pair, giving "aba". Scanning resumes after inserted text, so "a" to "aa" gives "aab" and does
// not loop.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceTest,
    ::testing::Values(
        ReplaceRow{"IgnoresCaseByDefault", "Aaa", "a", "b", std::nullopt, -1, false, "bbb"},
        ReplaceRow{"ExactCase", "Aaa", "a", "b", std::nullopt, -1, true, "Abb"},
        ReplaceRow{"NoOverlap", "aaaa", "aa", "b", std::nullopt, -1, false, "bb"},
        ReplaceRow{"CountOne", "aaaa", "aa", "b", std::nullopt, 1, false, "baa"},
        ReplaceRow{"StartTwo", "aaaa", "aa", "b", 2, -1, false, "aba"},
        ReplaceRow{"CountZeroUnchanged", "aaaa", "a", "b", std::nullopt, 0, false, "aaaa"},
        ReplaceRow{"EmptyOldUnchanged", "abc", "", "x", std::nullopt, -1, false, "abc"},
        ReplaceRow{"EmptyText", "", "a", "x", std::nullopt, -1, false, ""},
        ReplaceRow{"StartBeyondEndUnchanged", "abc", "c", "x", 4, -1, false, "abc"},
        ReplaceRow{"HugeStartUnchanged", "abc", "c", "x", kIntMax, -1, false, "abc"},
        ReplaceRow{"NegativeStartMeansOne", "abc", "a", "x", -3, -1, false, "xbc"},
        ReplaceRow{"DeleteByDefaultNew", "a-b-c", "-", "", std::nullopt, -1, false, "abc"},
        ReplaceRow{"InsertedTextNotSearchedAgain", "ab", "a", "aa", std::nullopt, -1, false, "aab"},
        ReplaceRow{"SecondByteNotReplaced", kShang + "A", "a", "x", std::nullopt, -1, false, kShang + "x"},
        ReplaceRow{"TwoByteOld", kZhong + kWen + kZhong, kZhong, "z", std::nullopt, -1, true,
                   "z" + kWen + "z"},
        ReplaceRow{"LoneLeadByteAtEndKept", "a\x81", "a", "b", std::nullopt, -1, false, "b\x81"}),
    row_name<ReplaceRow>);

// ---- split ----

struct SplitRow {
  std::string name;
  Text text;
  Text separator;
  // std::nullopt means no limit; 0 or a negative maximum gives an empty list.
  std::optional<int> max_items;
  TextArray expected;
};

class SplitTest : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitTest, SplitsAtEverySeparator) {
  const SplitRow& row = GetParam();
  EXPECT_EQ(split(row.text, row.separator, row.max_items), row.expected);
}

// Example: ",a,,b," gives "", "a", "", "b": leading and doubled separators yield empty items, but
// a trailing one adds none. So "," alone gives one empty item and an empty text gives none. The
// maximum counts empty items too, so ",,,x" with 2 stops before reaching "x".
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitTest,
    ::testing::Values(
        SplitRow{"LeadingAndDoubledGiveEmptyTrailingNone", ",a,,b,", ",", std::nullopt, {"", "a", "", "b"}},
        SplitRow{"MaximumDropsRest", "a,b,c", ",", 2, {"a", "b"}},
        SplitRow{"MaximumAboveCount", "a,b,c", ",", 9, {"a", "b", "c"}},
        SplitRow{"MaximumReachedByEmptyItems", ",,,x", ",", 2, {"", ""}},
        SplitRow{"MaximumZero", "a,b", ",", 0, {}}, SplitRow{"MaximumNegative", "a,b", ",", -1, {}},
        SplitRow{"EmptyText", "", ",", std::nullopt, {}},
        SplitRow{"EmptySeparatorWholeText", "a,b", "", std::nullopt, {"a,b"}},
        SplitRow{"NoSeparator", "a b", ",", std::nullopt, {"a b"}},
        SplitRow{"OnlySeparator", ",", ",", std::nullopt, {""}},
        SplitRow{"ItemsNotTrimmed", "a, b", ",", std::nullopt, {"a", " b"}},
        SplitRow{"LetterCaseCounts", "aXbxc", "x", std::nullopt, {"aXb", "c"}},
        SplitRow{"LongSeparator", "a<>b<>", "<>", std::nullopt, {"a", "b"}},
        // 丄 ends in 'A'; an 'A' separator must not cut it in half.
        SplitRow{"SeparatorNotOnSecondByte", kShang + "A" + kZhong, "A", std::nullopt, {kShang, kZhong}},
        SplitRow{"TwoByteSeparator", "a" + kFullSpace + "b", kFullSpace, std::nullopt, {"a", "b"}},
        SplitRow{"LoneLeadByteAtEnd", "a,\x81", ",", std::nullopt, {"a", "\x81"}}),
    row_name<SplitRow>);

// ---- cutting by a count ----

struct CutRow {
  std::string name;
  // Either left_part or right_part, both taking a byte count.
  Text (*cut)(const Text&, int);
  Text text;
  int n;
  Text expected;
};

class CutTest : public ::testing::TestWithParam<CutRow> {};

TEST_P(CutTest, CountsBytes) {
  const CutRow& row = GetParam();
  EXPECT_EQ(row.cut(row.text, row.n), row.expected);
}

// Counts are bytes, so cutting one byte from 中文 (D6 D0 CE C4) leaves half a character: D6 from the
// left, C4 from the right. Negative counts give "" and counts past the length give the whole text.
INSTANTIATE_TEST_SUITE_P(Rows, CutTest,
                         ::testing::Values(CutRow{"LeftHalfCharacter", left_part, kZhong + kWen, 1, "\xD6"},
                                           CutRow{"LeftTwo", left_part, "abc", 2, "ab"},
                                           CutRow{"LeftZero", left_part, "abc", 0, ""},
                                           CutRow{"LeftNegative", left_part, "abc", kIntMin, ""},
                                           CutRow{"LeftHuge", left_part, "abc", kIntMax, "abc"},
                                           CutRow{"RightHalfCharacter", right_part, kZhong + kWen, 1, "\xC4"},
                                           CutRow{"RightTwo", right_part, "abc", 2, "bc"},
                                           CutRow{"RightNegative", right_part, "abc", -1, ""},
                                           CutRow{"RightHuge", right_part, "abc", kIntMax, "abc"},
                                           CutRow{"RightOfEmpty", right_part, "", 3, ""}),
                         row_name<CutRow>);

struct PartFromRow {
  std::string name;
  Text text;
  // 1-based byte position of the part's first byte.
  int start;
  int n;
  Text expected;
};

class PartFromTest : public ::testing::TestWithParam<PartFromRow> {};

TEST_P(PartFromTest, CutsShortAtEnd) {
  const PartFromRow& row = GetParam();
  EXPECT_EQ(part_from(row.text, row.start, row.n), row.expected);
}

// Example "CutShort": start 4 of "abcde" with count 9 stops at the end, giving "de". Unlike
// search, a start of 0 or below yields "" rather than being treated as 1. "HugeCount" shows start
// 5 plus kIntMax does not overflow and still gives "e".
INSTANTIATE_TEST_SUITE_P(Rows, PartFromTest,
                         ::testing::Values(PartFromRow{"Middle", "abcde", 2, 3, "bcd"},
                                           PartFromRow{"CutShort", "abcde", 4, 9, "de"},
                                           PartFromRow{"HugeCount", "abcde", 5, kIntMax, "e"},
                                           PartFromRow{"StartZero", "abcde", 0, 2, ""},
                                           PartFromRow{"StartNegative", "abcde", kIntMin, 2, ""},
                                           PartFromRow{"StartBeyondEnd", "abcde", 6, 2, ""},
                                           PartFromRow{"StartHuge", "abcde", kIntMax, kIntMax, ""},
                                           PartFromRow{"CountZero", "abcde", 1, 0, ""},
                                           PartFromRow{"CountNegative", "abcde", 1, -2, ""}),
                         row_name<PartFromRow>);

struct ReplaceAtRow {
  std::string name;
  Text text;
  int start;
  int length;
  // std::nullopt removes without inserting anything.
  std::optional<Text> insertion;
  Text expected;
};

class ReplaceAtTest : public ::testing::TestWithParam<ReplaceAtRow> {};

TEST_P(ReplaceAtTest, RemovesThenInserts) {
  const ReplaceAtRow& row = GetParam();
  EXPECT_EQ(replace_at(row.text, row.start, row.length, row.insertion), row.expected);
}

// Removal never runs past the end: "abc" at 2 with kIntMax removes "bc" and gives "aX". A start
// below 1 is taken as 1, and a start past the end appends. A negative length removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceAtTest,
    ::testing::Values(ReplaceAtRow{"Middle", "abcde", 2, 2, "X", "aXde"},
                      ReplaceAtRow{"RemoveOnly", "abcde", 2, 2, std::nullopt, "ade"},
                      ReplaceAtRow{"InsertOnly", "abc", 2, 0, "X", "aXbc"},
                      ReplaceAtRow{"NegativeLengthRemovesNothing", "abc", 2, -5, "X", "aXbc"},
                      ReplaceAtRow{"NeverPastEnd", "abc", 2, kIntMax, "X", "aX"},
                      ReplaceAtRow{"StartBelowOne", "abc", kIntMin, 1, "X", "Xbc"},
                      ReplaceAtRow{"StartBeyondEndAppends", "abc", 99, 3, "X", "abcX"},
                      ReplaceAtRow{"StartHugeAppends", "abc", kIntMax, kIntMax, "X", "abcX"},
                      ReplaceAtRow{"IntoEmpty", "", 1, 1, "X", "X"}),
    row_name<ReplaceAtRow>);

// ---- trim and lower-case ----

TEST(TrimBlanks, RemovesSpacesAndFullWidthSpacesOnly) {
  // Only ASCII spaces and full-width spaces are trimmed from either end; the tab stays.
  EXPECT_EQ(trim_blanks(kFullSpace + " a b\t"), "a b\t");
  EXPECT_EQ(trim_blanks("\t a " + kFullSpace + " "), "\t a");
  EXPECT_EQ(trim_blanks("  " + kFullSpace), "");
  EXPECT_EQ(trim_blanks(""), "");
  EXPECT_EQ(trim_blanks(kZhong), kZhong);
}

TEST(TrimBlanks, FullWidthSpaceOnlyWhereItIsACharacter) {
  // B0 A1 is one character, so the A1 A1 that follows it is the blank; in x A1 A1 A1 the blank is
  // the first pair and the last A1 is a lone lead byte that stays.
  EXPECT_EQ(trim_blanks("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
  // Walking from the start, x is one byte and A1 A1 is the full-width space, but it is followed by
  // the lone A1, so nothing sits at the end to trim.
  EXPECT_EQ(trim_blanks("x\xA1\xA1\xA1"), "x\xA1\xA1\xA1");
  // A lead byte takes any next byte, a space included.
  EXPECT_EQ(trim_blanks("a\x81 "), "a\x81 ");
}

TEST(LowerCase, FoldsAsciiLettersButNotSecondBytes) {
  EXPECT_EQ(lower_case("ABC" + kShang), "abc" + kShang);
  // '@', '[' and '`' lie just outside the A-Z and a-z ranges and stay as they are.
  EXPECT_EQ(lower_case("Z@[`az" + kZhong), "z@[`az" + kZhong);
  // A lone lead byte at the end is kept and does not stop the letters before it from folding.
  EXPECT_EQ(lower_case("A\x81"), "a\x81");
  EXPECT_EQ(lower_case(""), "");
}

// ---- comparison ----

TEST(CompareTexts, IgnoresAsciiCaseUnlessExact) {
  EXPECT_EQ(compare_texts("abc", "ABC"), 0);
  // With exact_case, "abc" sorts after "ABC" because lower-case ASCII bytes are larger.
  EXPECT_GT(compare_texts("abc", "ABC", /*exact_case=*/true), 0);
  EXPECT_LT(compare_texts("ab", "abc"), 0);
  EXPECT_GT(compare_texts("b", "A"), 0);
  EXPECT_EQ(compare_texts("", ""), 0);
  // Two-byte characters sort after ASCII and compare as units, second bytes exactly.
  EXPECT_GT(compare_texts(kZhong, "z"), 0);
  // 丄 differs from 81 61 even when case is ignored, because second bytes are compared exactly.
  EXPECT_NE(compare_texts(kShang, "\x81\x61"), 0);
  // 文 (CE C4) sorts before 中 (D6 D0) by lead byte.
  EXPECT_LT(compare_texts(kWen, kZhong), 0);
}

// texts_equal is exact, unlike compare_texts, whose default ignores ASCII case.
TEST(TextsEqual, LetterCaseCounts) {
  EXPECT_TRUE(texts_equal("abc", "abc"));
  EXPECT_FALSE(texts_equal("abc", "ABC"));
  EXPECT_TRUE(texts_equal("", ""));
}

// ---- bytes ----

TEST(Bytes, TextStopsAtFirstZeroByte) {
  // Text ends at the first zero byte; a leading zero gives "".
  EXPECT_EQ(bytes_to_text(Bytes(std::string("a\0b", 3))), "a");
  EXPECT_EQ(bytes_to_text(std::string_view("\0a", 2)), "");
  EXPECT_EQ(bytes_to_text(Bytes("ab")), "ab");
  EXPECT_EQ(bytes_to_text(Bytes()), "");
  // A byte set that stays is only read; one that goes gives up its storage.
  const Bytes kept(std::string("a\0b", 3));
  EXPECT_EQ(bytes_to_text(kept), "a");
  // The passed buffer keeps all 3 bytes after conversion.
  EXPECT_EQ(kept.size(), 3u);
  // Text goes into Bytes byte for byte, two-byte characters included.
  EXPECT_EQ(text_to_bytes(kZhong + "x").data(), kZhong + "x");
  EXPECT_TRUE(text_to_bytes("").empty());
}

TEST(Bytes, BlanksLeftPartsJoinAndEquality) {
  EXPECT_EQ(blank_text(3), "   ");
  EXPECT_EQ(blank_text(0), "");
  EXPECT_EQ(blank_text(kIntMin), "");
  // blank_text fills with spaces and blank_bytes with zero bytes; a count of 0 or below gives an
  // empty result.
  EXPECT_EQ(blank_bytes(2), Bytes(std::string(2, '\0')));
  EXPECT_TRUE(blank_bytes(-1).empty());

  // The leading zero byte shows that left_bytes, join_bytes and bytes_equal keep zero bytes,
  // unlike bytes_to_text.
  const Bytes zab(std::string("\0ab", 3));
  EXPECT_EQ(left_bytes(zab, 2), Bytes(std::string("\0a", 2)));
  EXPECT_EQ(left_bytes(zab, kIntMax), zab);
  EXPECT_TRUE(left_bytes(zab, 0).empty());
  EXPECT_TRUE(left_bytes(zab, kIntMin).empty());

  // An empty buffer in the middle adds nothing, and joining no buffers gives an empty one.
  EXPECT_EQ(join_bytes(zab, Bytes(), zab).data(), std::string("\0ab\0ab", 6));
  EXPECT_TRUE(join_bytes().empty());
  EXPECT_TRUE(bytes_equal(zab, Bytes(std::string("\0ab", 3))));
  EXPECT_FALSE(bytes_equal(zab, Bytes(std::string("\0a", 2))));
  EXPECT_FALSE(bytes_equal(zab, Bytes(std::string("\0ac", 3))));
}

// ---- numbers ----

TEST(IntegerToText, DecimalDigitsWithSign) {
  EXPECT_EQ(integer_to_text(0), "0");
  EXPECT_EQ(integer_to_text(-42), "-42");
  // kIntMin has no positive int counterpart; this row checks that all its digits still come out.
  EXPECT_EQ(integer_to_text(kIntMin), "-2147483648");
  EXPECT_EQ(integer_to_text(kIntMax), "2147483647");
}

struct NumberRow {
  std::string name;
  Text text;
  double expected;
};

class TextToNumberTest : public ::testing::TestWithParam<NumberRow> {};

// Only the leading number is read, the rest is ignored, and a text with no number gives 0.
TEST_P(TextToNumberTest, ReadsLeadingDecimalNumber) {
  const NumberRow& row = GetParam();
  EXPECT_DOUBLE_EQ(text_to_number(row.text), row.expected);
}

// Example: "4e+" gives 4, since an exponent without digits is not consumed. Unlike strtod, hex,
// inf and nan are not read, and a comma is never a decimal point. Full-width digits, point and
// minus count only where they form whole characters.
INSTANTIATE_TEST_SUITE_P(
    Rows, TextToNumberTest,
    ::testing::Values(NumberRow{"Integer", "81", 81}, NumberRow{"Fraction", "12.5", 12.5},
                      NumberRow{"LeadingFraction", ".5", 0.5}, NumberRow{"TrailingPoint", "7.", 7},
                      NumberRow{"LeadingWhiteSpace", " \t\r\n+3", 3},
                      NumberRow{"NegativeExponentStopsAtJunk", "-3e2px", -300},
                      NumberRow{"IncompleteExponentIgnored", "4e", 4},
                      NumberRow{"IncompleteSignedExponentIgnored", "4e+", 4}, NumberRow{"NoNumber", "abc", 0},
                      NumberRow{"Empty", "", 0}, NumberRow{"PointAlone", ".", 0},
                      NumberRow{"SignAlone", "-", 0}, NumberRow{"CommaIsNotAPoint", "1,5", 1},
                      NumberRow{"HexNotRead", "0x1A", 0}, NumberRow{"InfinityNotRead", "inf", 0},
                      NumberRow{"NanNotRead", "nan", 0},
                      // Full-width １２．５ (A3 B1 A3 B2 A3 AE A3 B5) and a full-width space before it.
                      NumberRow{"FullWidthDigits", "\xA1\xA1\xA3\xB1\xA3\xB2\xA3\xAE\xA3\xB5", 12.5},
                      NumberRow{"FullWidthMinus", "\xA3\xAD\xA3\xB9", -9},
                      NumberRow{"MixedWidths", "1\xA3\xB0", 10},
                      NumberRow{"ChineseStopsNumber", "5" + kZhong + "6", 5},
                      // B0 A3 is one character; the A3 B1 after it is full-width '1' but the number is
                      // already over.
                      NumberRow{"FullWidthOnlyWhereCharacter", "\xB0\xA3\xA3\xB1", 0},
                      NumberRow{"LoneLeadByte", "3\xA3", 3}),
    row_name<NumberRow>);

TEST(TextToNumber, OverflowGivesInfinityUnderflowGivesZero) {
  // Overflow gives infinity and underflow gives 0 rather than an error.
  EXPECT_TRUE(std::isinf(text_to_number("1e999")));
  EXPECT_EQ(text_to_number("1e-999"), 0.0);
}

struct TruncateRow {
  std::string name;
  double value;
  int expected;
};

class TruncateTest : public ::testing::TestWithParam<TruncateRow> {};

// Truncates toward zero, maps NaN to 0 and clamps into the int range.
TEST_P(TruncateTest, TowardZeroClamped) {
  const TruncateRow& row = GetParam();
  EXPECT_EQ(truncate_to_int(row.value), row.expected);
}

// Values just beyond either limit, such as 2147483647.9 or -2147483648.9, clamp to kIntMax and
// kIntMin, as do infinities and ±1e300, whose plain conversion to int would be undefined.
INSTANTIATE_TEST_SUITE_P(
    Rows, TruncateTest,
    ::testing::Values(TruncateRow{"Positive", 2.9, 2}, TruncateRow{"Negative", -2.9, -2},
                      TruncateRow{"Nan", std::nan(""), 0},
                      TruncateRow{"Infinity", std::numeric_limits<double>::infinity(), kIntMax},
                      TruncateRow{"MinusInfinity", -std::numeric_limits<double>::infinity(), kIntMin},
                      TruncateRow{"JustAboveMax", 2147483647.9, kIntMax}, TruncateRow{"Huge", 1e300, kIntMax},
                      TruncateRow{"JustBelowMin", -2147483648.9, kIntMin},
                      TruncateRow{"HugeNegative", -1e300, kIntMin}, TruncateRow{"Max", 2147483647.0, kIntMax},
                      TruncateRow{"Min", -2147483648.0, kIntMin}),
    row_name<TruncateRow>);

TEST(TextLength, CountsBytes) {
  EXPECT_EQ(text_length(""), 0);
  // The length is in bytes: 中 counts 2, so 中 plus "a" is 3.
  EXPECT_EQ(text_length(kZhong + "a"), 3);
}

}  // namespace
}  // namespace lexomir
