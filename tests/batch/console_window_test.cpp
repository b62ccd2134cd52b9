// The console binding answers "does the result hold this word" from an index of the text it keeps; the
// answer must be the one the text primitives' search gives on the whole text.
#include "batch/console_window.h"

#include <gtest/gtest.h>

namespace lexomir {
namespace {

TEST(ConsoleWindow, ResultIndexFollowsTheText) {
  ConsoleWindow window;
  // "丄" is 81 41: its second byte is an "A" that no word "A" may match.
  window.set_result_text("\x81\x41");
  EXPECT_FALSE(window.result_contains("A"));
  window.append_result_text("A\xA3\xBB");
  EXPECT_TRUE(window.result_contains("A"));
  EXPECT_EQ(window.read_result_text(),
            "\x81\x41"
            "A\xA3\xBB");

  // A box that ends on a lone first byte: the appended text's first byte becomes its second byte, so the
  // appended word is not found at the place where it was put.
  window.set_result_text("\xB0");
  window.append_result_text("A\xA3\xBB");
  EXPECT_FALSE(window.result_contains("A"));
  EXPECT_TRUE(
      window.result_contains("\xB0"
                             "A"));
  EXPECT_EQ(window.result(),
            "\xB0"
            "A\xA3\xBB");
  ASSERT_EQ(window.words().size(), 1u);
  EXPECT_EQ(window.words().front(), "A");

  // Words after a text the box already held, one holding "；" itself and one appended without it.
  window.set_result_text("kept");
  window.append_result_text(
      "a\xA3\xBB"
      "b\xA3\xBB");
  window.append_result_text("c");
  window.append_result_text("\xA3\xBB");
  EXPECT_EQ(window.words(), (TextArray{"a\xA3\xBB"
                                       "b",
                                       "c", ""}));
  EXPECT_EQ(window.take_result(),
            "kepta\xA3\xBB"
            "b\xA3\xBB"
            "c\xA3\xBB");
  EXPECT_TRUE(window.words().empty());

  window.set_result_text("");
  EXPECT_FALSE(window.result_contains(""));
  EXPECT_FALSE(window.result_contains("\xB0"));
  window.append_result_text("\xA3\xBB");
  EXPECT_TRUE(window.result_contains(""));
}

}  // namespace
}  // namespace lexomir
