/*
 * Checks decode_character_references, which turns HTML character references in GBK text into GBK
 * bytes and leaves any reference it cannot decode exactly as written. A table of named rows pairs
 * each input with its expected output. A second test reads three captured search pages, pulls the
 * highlighted words out with batch_extract and decodes each word. It then checks that none of the
 * four basic escapes remains, that the known question appears, and that the decoder changed more
 * than ten words.
 */
#include "text/character_references.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_data.h"
#include "text/batch_extract.h"

namespace lexomir {
namespace {

// name becomes the gtest suffix through the lambda at INSTANTIATE_TEST_SUITE_P, so each row's name
// must be unique and usable as a test name.
struct ReferenceRow {
  const char* name;
  Text in;
  Text out;
};

class CharacterReferenceTest : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(CharacterReferenceTest, Decodes) {
  // The output is compared whole, so a row whose expected text equals its input asserts that
  // nothing at all was decoded.
  EXPECT_EQ(decode_character_references(GetParam().in), GetParam().out);
}

// GBK: 中 D6D0, 爨 ECE0, · A1A4, € 80, — A1AA.
const ReferenceRow kRows[] = {
    {"NoReference", "\xD6\xD0 a&b", "\xD6\xD0 a&b"},
    {"TheServicesEscapes", "&quot;\xEC\xE0&lt;\xD6\xD0&gt;&amp;", "\"\xEC\xE0<\xD6\xD0>&"},
    {"Decimal", "a&#34;b&#20013;", "a\"b\xD6\xD0"},
    {"Hexadecimal", "&#x4E2D;&#X4e2d;&#x22;", "\xD6\xD0\xD6\xD0\""},
    {"NamedOutsideAscii", "&middot;&mdash;&euro;", "\xA1\xA4\xA1\xAA\x80"},
    {"NamedIsCaseSensitive", "&QUOT;&Quot;", "\"&Quot;"},  // QUOT is HTML's, Quot is not
    {"UnknownNameStays", "&nosuch;&zz;", "&nosuch;&zz;"},
    {"WithoutSemicolonStays", "&quot &#34 &lt", "&quot &#34 &lt"},
    {"GbkCannotHoldItStays", "&nbsp;&#x1F600;&hearts;&ETH;", "&nbsp;&#x1F600;&hearts;&ETH;"},
    {"NumberNamingNoCharacterStays", "&#0;&#xD800;&#x110000;&#99999999999;",
     "&#0;&#xD800;&#x110000;&#99999999999;"},
    {"NoDigitsStays", "&#;&#x;&;", "&#;&#x;&;"},
    {"WindowsNumbersAsHtmlReadsThem", "&#128;&#150;&#129;", "\x80\xA8\x43&#129;"},
    {"DecodedOnce", "&amp;lt;&amp;#34;", "&lt;&#34;"},
    // "&" can end a two-byte character's run but never be its second byte; a letter can.
    {"SecondByteLooksLikeALetter", "\x81quot;&quot;", "\x81quot;\""},
    {"LoneLeadByteAtTheEnd", "&lt;\x81", "<\x81"},
    {"TwoCodePoints", "&NotEqualTilde;", "&NotEqualTilde;"},
    {"LongestName", "&CounterClockwiseContourIntegral;", "&CounterClockwiseContourIntegral;"},
};

INSTANTIATE_TEST_SUITE_P(Rows, CharacterReferenceTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The highlighted words of the captured search pages hold the service's escapes; decoded, none is left,
// and the surname question reads as it was asked.
TEST(CharacterReferenceRealPages, HighlightedWordsOfTheSearchPages) {
  // 中国最长(姓)氏"爨<邯>汕/寺\武穆云籍鞲"有何含义?
  const Text question =
      "\xD6\xD0\xB9\xFA\xD7\xEE\xB3\xA4(\xD0\xD5)\xCA\xCF\"\xEC\xE0<\xBA\xAA>\xC9\xC7/\xCB\xC2\\"
      "\xCE\xE4\xC4\xC2\xD4\xC6\xBC\xAE\xF7\xB8\"\xD3\xD0\xBA\xCE\xBA\xAC\xD2\xE5?";
  // This flag is carried across all three pages, so the question needs to appear on only one of
  // them.
  bool question_seen = false;
  // This counts words the decoder changed, summed over every page; a word whose references are all
  // unknown or undecodable stays equal and is not counted.
  int references_in = 0;
  for (const char* page :
       {"real/search-surname-0.html", "real/search-surname-10.html", "real/search-surname-20.html"}) {
    const Text text = testing::read_data_file(page);
    // A missing or empty page stops the test here with the page's name, instead of failing later
    // through an empty word list.
    ASSERT_FALSE(text.empty()) << page;
    TextArray words;
    // The page and the two markers go in, and words is filled with the pieces that are then
    // decoded one by one.
    batch_extract(text, "<em>", "</em>", words);
    for (const Text& word : words) {
      const Text decoded = decode_character_references(word);
      if (decoded != word) ++references_in;
      // Because "&amp;lt;" decodes only once, to "&lt;", this also checks that the pages hold no
      // doubly escaped text.
      for (const char* escape : {"&quot;", "&lt;", "&gt;", "&amp;"}) {
        EXPECT_EQ(decoded.find(escape), Text::npos) << page << ": " << word;
      }
      question_seen = question_seen || decoded == question;
    }
  }
  EXPECT_TRUE(question_seen);
  EXPECT_GT(references_in, 10);
}

}  // namespace
}  // namespace lexomir
