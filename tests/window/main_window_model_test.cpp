// The main window's model: where its controls go, how much the question box takes, and the runs the
// one-click button starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/main_window_places.h"
#include "window/main_window_layout.h"
#include "window/method_runner.h"
#include "window/question_limit.h"

namespace lexomir::ui {
namespace {

using namespace std::chrono_literals;

TEST(MainWindowLayout, EveryControlWhereTheWindowsDescriptionPutsIt) {
  EXPECT_EQ(kOuterWidth, testing::kExpectedOuterWidth);
  EXPECT_EQ(kOuterHeight, testing::kExpectedOuterHeight);
  const auto places = control_places();
  // The size is asserted rather than expected because the loop indexes kExpectedPlaces by the
  // index into places, so a mismatch would read past the shorter list.
  ASSERT_EQ(places.size(), std::size(testing::kExpectedPlaces));
  for (std::size_t i = 0; i < places.size(); ++i) {
    const testing::ExpectedPlace& expected = testing::kExpectedPlaces[i];
    SCOPED_TRACE(expected.name);
    EXPECT_STREQ(places[i].name, expected.name);
    const ControlPlace* group = place_of(places[i].inside);
    // A control with no enclosing group gives nullptr here, and EXPECT_STREQ counts two null
    // pointers as equal, so an entry whose inside is null passes only when place_of finds no
    // group.
    EXPECT_STREQ(group ? group->name : nullptr, expected.inside);
    EXPECT_EQ(places[i].rect, (Rect{expected.x, expected.y, expected.width, expected.height}));
    // The client rect keeps the control's width and height; only its origin differs from rect, and
    // the table gives that origin separately.
    EXPECT_EQ(client_rect(places[i]),
              (Rect{expected.client_x, expected.client_y, expected.width, expected.height}));
  }
  EXPECT_EQ(place_of(Control::window), nullptr);
}

struct FitCase {
  const char* name;
  std::u16string text;
  std::size_t room;
  std::size_t units;  // of text that fit
};

TEST(QuestionLimit, InputFitsWholeCharactersIntoTheRoomLeft) {
  // Worked cases: in "a分词" with room 2, 'a' costs 1 byte and 分 costs 2, so only one unit fits and
  // 分 is not split; a lone "\n" costs 2 bytes like CR LF, so "a\nb" in 2 bytes keeps only 'a', and
  // "a\r\nb" needs 3 bytes to keep the whole break.
  const FitCase cases[] = {
      {"all fits", u"ab", 2, 2},
      {"ASCII cut at the room", u"abcdef", 4, 4},
      {"no room", u"a", 0, 0},
      {"a two-byte character is not split", u"a分词", 2, 1},
      {"two-byte characters by twos", u"分词分词", 5, 2},
      {"a line break takes two bytes", u"a\nb", 2, 1},
      {"CR LF is kept whole", u"a\r\nb", 2, 1},
      {"CR LF fits as one break", u"a\r\nb", 3, 3},
      {"empty text", u"", 10, 0},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fitting_units(c.text, c.room), c.units);
  }
  // A character GBK has not becomes "?" (one for the pair on Linux, one for each half on Windows): either
  // way the pair is taken whole or not at all.
  const std::u16string pair = u"a\U0001F600b";
  // The byte cost of 'a' plus the surrogate pair comes from question_bytes itself, so the test
  // holds however many "?" bytes the platform's conversion makes; one byte less must leave only
  // 'a', never half the pair.
  const std::size_t head = question_bytes(pair.substr(0, 3));
  EXPECT_EQ(fitting_units(pair, head), 3u);
  EXPECT_EQ(fitting_units(pair, head - 1), 1u);
}

TEST(QuestionLimit, BytesCountLineBreaksAsCrLfAndTheRoomStopsAtTheLimit) {
  EXPECT_EQ(question_bytes(u"a\nb"), 4u);
  EXPECT_EQ(question_bytes(u"a\r\nb"), 4u);
  EXPECT_EQ(question_bytes(u"a\rb\u2029"), 6u);
  EXPECT_EQ(question_bytes(u"分词"), 4u);
  EXPECT_EQ(kQuestionByteLimit, 452u);
  // 226 × 2 bytes = 452 fills the limit exactly and 225 × 2 = 450 leaves 2, while 500 ASCII bytes
  // overshoot and the room stays at 0 rather than going negative.
  EXPECT_EQ(question_room(std::u16string(226, u'分')), 0u);
  EXPECT_EQ(question_room(std::u16string(225, u'分')), 2u);
  EXPECT_EQ(question_room(std::u16string(500, u'a')), 0u);
  EXPECT_EQ(question_room(u""), 452u);
}

// Stands in for the window: the runner only hands it to the method.
class NoWindow : public WindowOperations {
 public:
  Text read_question_text() override { return {}; }
  Text read_proxy_text() override { return {}; }
  void set_button_enabled(bool) override {}
  void set_button_caption(const Text&) override {}
  void set_result_text(const Text&) override {}
  Text read_result_text() override { return {}; }
  void append_result_text(const Text&) override {}
  void put_clipboard_text(const Text&) override {}
};

// Polls every millisecond for up to 30 seconds and returns false on timeout, so a stuck run fails
// the test instead of hanging it.
bool wait_until(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The window pointer is moved into the runner, so the test holds no strong reference; watched
// expiring can then only mean the runner's thread released its copy.
TEST(MethodRunner, ARunGoesOnItsOwnThreadAndIsCountedUntilItHasLetGoOfTheWindow) {
  std::atomic<bool> release{false};
  std::atomic<bool> ran_elsewhere{false};
  const auto caller = std::this_thread::get_id();
  auto window = std::make_shared<NoWindow>();
  std::weak_ptr<NoWindow> watched = window;
  ASSERT_TRUE(start_method_thread(
      [&](WindowOperations&) {
        ran_elsewhere = std::this_thread::get_id() != caller;
        while (!release) std::this_thread::sleep_for(1ms);
      },
      std::move(window)));
  // Read while the method is still spinning on release, so the run must already be counted.
  EXPECT_EQ(runs_under_way(), 1);
  release = true;
  ASSERT_TRUE(wait_until([] { return runs_under_way() == 0; }));
  EXPECT_TRUE(ran_elsewhere);
  // Waiting only for the count to reach 0 is enough here because the count must drop after the
  // window is released, never before.
  EXPECT_TRUE(watched.expired()) << "the count drops only after the window binding is released";
}

// An empty std::function or a null window makes start_method_thread return false and leaves the
// count untouched; run_under_way_token raises the count for as long as the token lives, here until
// the closing brace.
TEST(MethodRunner, NothingStartsWithoutAMethodOrAWindow) {
  EXPECT_FALSE(start_method_thread({}, std::make_shared<NoWindow>()));
  EXPECT_FALSE(start_method_thread([](WindowOperations&) {}, nullptr));
  EXPECT_EQ(runs_under_way(), 0);
  {
    const auto token = run_under_way_token();
    EXPECT_EQ(runs_under_way(), 1);
  }
  EXPECT_EQ(runs_under_way(), 0);
}

}  // namespace
}  // namespace lexomir::ui
