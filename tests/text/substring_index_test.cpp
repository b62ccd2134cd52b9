// The index must give search's answer on the whole text, whatever was appended before and however the text
// is shaped: every row is checked against search as well as against its own expectation.
#include "text/substring_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "text/primitives.h"

namespace lexomir {
namespace {

bool searched(const Text& text, const Text& word) { return search(text, word) != -1; }

// "丄" is 81 41, whose second byte is an "A"; "啊" is B0 A1; "；" is A3 BB.
struct Row {
  const char* name;
  std::vector<Text> pieces;  // appended in turn to an empty index
  Text word;
  bool held;
};

const Row kRows[] = {
    {"EmptyWordEmptyText", {}, "", false},
    {"EmptyWordAfterEmptyPieces", {"", ""}, "", false},
    {"EmptyWordAnyText", {"a"}, "", true},
    {"SecondByteIsNoStart", {"\x81\x41"}, "A", false},
    {"LaterRealLetter", {"\x81\x41", "A"}, "A", true},
    {"FirstByteAtTheEndTakesTheNextPiece", {"\xB0", "A\xA3\xBB"}, "A", false},
    {"FirstByteJoinedAcrossPieces",
     {"\xB0", "A\xA3\xBB"},
     "\xB0"
     "A",
     true},
    {"WordEndingOnAFirstByte", {"\xB0\xA1"}, "\xB0", true},
    {"LoneFirstByteAtTheEnd", {"x\xB0"}, "\xB0", true},
    {"RunOfFirstBytesPairsFromItsStart", {"a\xB0\xB0\xB0\xB0"}, "\xB0\xB0", true},
    {"RunOfFirstBytesOddOffset",
     {"a\xB0\xB0", "a"},
     "\xB0"
     "a",
     false},
    {"TwoByteCharactersMisaligned", {"\xB0\xA1\xB0\xA1"}, "\xA1\xB0", false},
    {"LetterCaseCounts", {"Ab"}, "ab", false},
    {"SamePrefixNewWord", {"w0000001\xA3\xBB", "w0000002\xA3\xBB"}, "w0000003", false},
    {"SamePrefixHeldWord", {"w0000001\xA3\xBB", "w0000002\xA3\xBB"}, "w0000002", true},
    {"AcrossTheSeparator", {"w0000001\xA3\xBB", "w0000002\xA3\xBB"}, "1\xA3\xBBw0", true},
    {"SeparatorSecondByteIsNoStart", {"w1\xA3\xBB"}, "\xBB", false},
    {"LongerThanTheText", {"abc"}, "abcd", false},
    {"WholeText", {"ab", "c\xB0", "\xA1"}, "abc\xB0\xA1", true},
};

class SubstringIndexRows : public ::testing::TestWithParam<Row> {};

TEST_P(SubstringIndexRows, AnswersAsSearchDoes) {
  const Row& row = GetParam();
  SubstringIndex index;
  Text text;
  for (const Text& piece : row.pieces) {
    index.append(piece);
    text += piece;
  }
  EXPECT_EQ(searched(text, row.word), row.held) << "the row's own expectation is off";
  EXPECT_EQ(index.contains(row.word), row.held);
  EXPECT_EQ(index.size(), text.size());

  // The same text given at once, and after an unrelated text was forgotten.
  index.reset("w0000003 \xB0");
  index.reset(text);
  EXPECT_EQ(index.contains(row.word), row.held);

  // Cut into blocks of a byte or two, so that every match runs across a block's end.
  for (const std::size_t tail : {1, 2, 3}) {
    SubstringIndex cut({}, {tail, 2});
    for (const Text& piece : row.pieces) cut.append(piece);
    EXPECT_EQ(cut.contains(row.word), row.held) << "blocks of " << tail;
    EXPECT_EQ(cut.text(), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SubstringIndexRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

TEST(SubstringIndex, EndsInsideACharacterUntilItsSecondByte) {
  SubstringIndex index("\xB0\xA1");
  EXPECT_FALSE(index.ends_inside_character());
  index.append("a\xB0");
  EXPECT_TRUE(index.ends_inside_character());
  index.append("\xB0");
  EXPECT_FALSE(index.ends_inside_character());
}

// States with hundreds of edges: every byte after "x", every second byte after B0, each pair checked, and
// while the edges grow, each byte after those two at every count of edges.
TEST(SubstringIndex, AgreesWithSearchWhereOneStateHasEveryEdge) {
  SubstringIndex index;
  Text text;
  for (int b = 1; b < 256; ++b) {
    const Text piece = Text("x") + static_cast<char>(b) + "." + "\xB0" + static_cast<char>(b) + ";";
    index.append(piece);
    text += piece;
    for (int next = 1; next < 256; ++next) {
      for (const char* first : {"x", "\xB0"}) {
        const Text word = first + Text(1, static_cast<char>(next));
        ASSERT_EQ(index.contains(word), searched(text, word)) << b << " edges, " << next;
      }
    }
  }
  for (int first = 1; first < 256; ++first) {
    for (int second = 1; second < 256; ++second) {
      const Text word{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(index.contains(word), searched(text, word)) << first << " " << second;
      ASSERT_EQ(index.contains(word + "."), searched(text, word + ".")) << first << " " << second;
    }
  }
}

// Random texts over few byte values, most of them first bytes of two-byte characters, so that misaligned
// matches abound, and runs of same-prefix words, so that the automaton clones states all the time.
TEST(SubstringIndex, AgreesWithSearchOnRandomTexts) {
  const char alphabet[] = {'A', 'a', '0', '\x81', '\xB0', '\xA3', '\xBB', ','};
  std::mt19937 random(936);
  auto some_text = [&](int max_length) {
    Text text;
    const int length = static_cast<int>(random() % (max_length + 1));
    for (int i = 0; i < length; ++i) text += alphabet[random() % sizeof alphabet];
    return text;
  };
  // The usual shape keeps these texts in the automaton; tiny ones put them in blocks that merge.
  const SubstringIndex::Shape shapes[] = {{}, {1, 2}, {4, 2}, {7, 3}};
  for (int round = 0; round < 600; ++round) {
    SubstringIndex index({}, shapes[round % 4]);
    Text text = some_text(6);
    index.reset(text);
    for (int step = 0; step < 80; ++step) {
      Text word = some_text(5);
      if (!text.empty() && random() % 2 == 0) {
        // A piece of the text itself, at any byte offset, on a character boundary or not.
        const std::size_t at = random() % text.size();
        word = text.substr(at, 1 + random() % 6);
      }
      ASSERT_EQ(index.contains(word), searched(text, word))
          << "round " << round << " step " << step << " text size " << text.size();
      ASSERT_EQ(index.text(), text);
      if (random() % 3 == 0) {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, "w%03u", static_cast<unsigned>(random() % 1000));
        const Text piece = (random() % 2 ? Text(numbered) : some_text(5)) + "\xA3\xBB";
        index.append(piece);
        text += piece;
      }
      if (random() % 7 == 0) {
        const Text piece = some_text(3);
        index.append(piece);
        text += piece;
      }
    }
  }
}

// The memory a hostile page can make the result cost: a few megabytes of distinct same-prefix words, and of
// two-byte characters, each new word asked about before it is appended, as the methods do.
TEST(SubstringIndex, CostsAtMostEightBytesAByteOfText) {
  struct Case {
    const char* name;
    std::function<Text(unsigned)> word;
  };
  const Case cases[] = {{"same prefix",
                         [](unsigned n) {
                           char word[16];
                           std::snprintf(word, sizeof word, "w%07u", n);
                           return Text(word);
                         }},
                        {"hanzi", [](unsigned n) {
                           Text word;
                           for (unsigned k = n * 2654435761u; word.size() < 6; k /= 71) {
                             word += static_cast<char>(0xB0 + k % 39);
                             word += static_cast<char>(0xA1 + (k / 39) % 94);
                           }
                           return word;
                         }}};
  for (const Case& c : cases) {
    SubstringIndex index;
    bool smaller_checked = false;  // at a quarter of the size, where the automaton's fixed share weighs more
    for (unsigned n = 1; index.size() < 2'000'000; ++n) {
      const Text word = c.word(n);
      if (!index.contains(word)) index.append(word + "\xA3\xBB");
      if (!smaller_checked && index.size() >= 500'000) {
        smaller_checked = true;
        EXPECT_LE(index.memory_bytes(), 8 * index.size()) << c.name << ", 500 KB";
      }
    }
    EXPECT_LE(index.memory_bytes(), 8 * index.size()) << c.name;
    EXPECT_TRUE(index.contains(c.word(1))) << c.name;
    EXPECT_TRUE(index.contains(c.word(1) + "\xA3\xBB" + c.word(2))) << c.name;
    EXPECT_FALSE(index.contains(c.word(1) + c.word(2))) << c.name;
  }
}

}  // namespace
}  // namespace lexomir
