// Start-up as both programs run it, against temporary folders and real libraries: where the engine is found
// or written, the skin written and handed to the engine, and the fatal error when the engine cannot be used.
#include "window/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/folders/folders.h"
#include "platform/library/library.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace lexomir::ui {
namespace {

using testing::content_of;
using testing::TempDir;

// Each skin number gives different bytes behind the same fixed prefix, so comparing a written file
// with skin_of(n) shows which number was written.
std::string skin_of(int number) { return std::string(".SHE\0\3", 6) + "skin " + std::to_string(number); }

// The engine's bytes are read from a file, by default the test engine library; the skin bytes come
// from skin_of for the number asked.
CarriedFiles carried(const std::string& engine_file = LEXOMIR_TEST_SKIN_ENGINE) {
  return {[engine_file] { return content_of(engine_file); }, [](int skin) { return skin_of(skin); }};
}

// What the stand-in engine was last given, asked of the library the loader loaded.
std::string last_skin_given(const EngineLoader& engine) {
  // Loads the file the loader used and looks up test_last_skin; if the entry is missing, "<no
  // engine>" is returned instead of calling through null.
  const platform::Library library = platform::Library::load(engine.loaded_from());
  auto* last = reinterpret_cast<const char* (*)()>(library.entry("test_last_skin"));
  return last ? last() : "<no engine>";
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.ok() && data_.ok() && temp_.ok());
    // The data folder is made when the engine is written there.
    folders_ = {program_.path(), data_.file("Lexomir"), temp_.path()};
  }

  // Each test gets fresh temporary folders, so nothing one test writes is seen by the next.
  TempDir program_, data_, temp_;
  StartupFolders folders_;
};

// With no engine beside the program, start-up copies the carried engine into engine_dir, loads it
// from there, calls it once, and passes it the path of skin 23 in temp_dir, in the ANSI form
// platform::ansi_path gives.
TEST_F(StartupTest, FirstStartWritesTheEngineIntoTheDataFolderAndHandsSkin23ToIt) {
  EngineLoader engine(engine_candidates(folders_));
  ASSERT_EQ(on_window_created(folders_, carried(), engine), EngineStatus::ok);
  EXPECT_EQ(content_of(engine_file_path(folders_.engine_dir)), content_of(LEXOMIR_TEST_SKIN_ENGINE));
  EXPECT_FALSE(platform::path_exists(engine_file_path(folders_.program_dir)));
  EXPECT_EQ(engine.loaded_from(), engine_file_path(folders_.engine_dir));
  EXPECT_EQ(engine.calls(), 1);
  const std::string skin = skin_file_path(folders_.temp_dir);
  EXPECT_EQ(content_of(skin), skin_of(23));
  EXPECT_EQ(last_skin_given(engine), platform::ansi_path(skin));
}

// An engine file beside the program is preferred: it is loaded from program_dir, and engine_dir
// gets no copy.
TEST_F(StartupTest, AnEngineBesideTheProgramIsUsedAndNothingIsWrittenIntoTheDataFolder) {
  testing::write(engine_file_path(folders_.program_dir), content_of(LEXOMIR_TEST_SKIN_ENGINE));
  EngineLoader engine(engine_candidates(folders_));
  ASSERT_EQ(on_window_created(folders_, carried(), engine), EngineStatus::ok);
  EXPECT_EQ(engine.loaded_from(), engine_file_path(folders_.program_dir));
  EXPECT_FALSE(platform::path_exists(engine_file_path(folders_.engine_dir)));
}

// Any content counts; a loadable engine with bytes after it shows that nothing was rewritten.
TEST_F(StartupTest, ALaterStartLeavesTheEngineAloneAndWritesTheSkinAgain) {
  // The existing engine is a loadable library with extra bytes after it, so equal bytes afterwards
  // show it was not overwritten; the stale skin file must still be replaced by skin 23.
  ASSERT_TRUE(platform::make_private_folder(folders_.engine_dir));
  const std::string existing = content_of(LEXOMIR_TEST_SKIN_ENGINE) + "left by an earlier start";
  testing::write(engine_file_path(folders_.engine_dir), existing);
  testing::write(skin_file_path(folders_.temp_dir), "stale");
  EngineLoader engine(engine_candidates(folders_));
  ASSERT_EQ(on_window_created(folders_, carried(), engine), EngineStatus::ok);
  EXPECT_EQ(content_of(engine_file_path(folders_.engine_dir)), existing);
  EXPECT_EQ(content_of(skin_file_path(folders_.temp_dir)), skin_of(23));
}

TEST_F(StartupTest, SkinNumbersSelectASkinOrNone) {
  const struct {
    int number;
    int written;  // 0: none, and the engine is not called
  } cases[] = {{0, 25}, {1, 1}, {25, 25}, {26, 0}, {-1, 0}};
  // The engine is installed once; each case removes the skin file first so a missing file means
  // nothing was written for this case, and uses a fresh loader so calls() counts this case alone.
  install_engine(folders_, carried());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    std::filesystem::remove(skin_file_path(folders_.temp_dir));
    EngineLoader engine(engine_candidates(folders_));
    ASSERT_EQ(install_skin(c.number, folders_.temp_dir, carried(), engine), EngineStatus::ok);
    if (c.written == 0) {
      EXPECT_FALSE(platform::path_exists(skin_file_path(folders_.temp_dir)));
      EXPECT_EQ(engine.calls(), 0);
    } else {
      EXPECT_EQ(content_of(skin_file_path(folders_.temp_dir)), skin_of(c.written));
      EXPECT_EQ(engine.calls(), 1);
    }
  }
}

// skin_file_path joins the folder and kSkinFileName with one separator whether or not the folder
// already ends in one; an empty folder gives the bare file name.
TEST_F(StartupTest, TheTemporaryFolderGetsExactlyOneSeparator) {
  const std::string bare = skin_file_path(folders_.temp_dir);
  EXPECT_EQ(skin_file_path(platform::path_in(folders_.temp_dir, "")), bare);
  EXPECT_EQ(bare.substr(folders_.temp_dir.size() + 1), kSkinFileName);
  EXPECT_EQ(skin_file_path(""), kSkinFileName);
}

// An engine file that is no library, or a library without the entry, with nothing better beside the
// program: the start-up ends in the fatal error, after the skin was written, and the view never runs.
TEST_F(StartupTest, AnUnusableEngineIsAFatalErrorThatNamesTheLibraryAndItsEntry) {
  const struct {
    const char* name;
    std::string engine;
    EngineStatus status;
  } cases[] = {
      {"no library", "not a library", EngineStatus::not_found},
      {"no entry", content_of(LEXOMIR_TEST_NO_ENTRY), EngineStatus::no_entry},
  };
  // Each case writes its bad engine into a data folder of its own, and the loader lives only
  // inside the braces, so it is destroyed before run_startup builds its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    ASSERT_TRUE(data.ok());
    const StartupFolders folders{program_.path(), data.path(), temp_.path()};
    testing::write(engine_file_path(folders.engine_dir), c.engine);
    std::filesystem::remove(skin_file_path(folders.temp_dir));
    {
      EngineLoader engine(engine_candidates(folders));
      EXPECT_EQ(on_window_created(folders, carried(), engine), c.status);
    }
    std::vector<std::string> messages;
    bool ran = false;
    // Window creation succeeds here, so the single message must come from the engine failure; it
    // has to quote the library name and the entry name, run_startup returns -1, and the view step
    // never runs.
    const ProgramSteps steps{[] { return true; },
                             [&](const std::string& message) { messages.push_back(message); },
                             [&] { ran = true; }};
    EXPECT_EQ(run_startup(folders, carried(), steps), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"jedata.dll\""), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("SkinH_AttachEx"), std::string::npos) << messages[0];
    EXPECT_FALSE(ran);
    // The skin is written even though the engine cannot be used, so skin writing comes before the
    // engine is tried.
    EXPECT_EQ(content_of(skin_file_path(folders.temp_dir)), skin_of(23));
  }
}

// A failed window gives -1, exactly kNoWindowMessage and no view run; with the same steps switched
// to success, run_startup returns 0 after one view run and adds no message.
TEST_F(StartupTest, AWindowThatCannotBeMadeIsFatalAndAClosedWindowEndsWithZero) {
  std::vector<std::string> messages;
  int runs = 0;
  ProgramSteps steps{[] { return false; }, [&](const std::string& message) { messages.push_back(message); },
                     [&] { ++runs; }};
  EXPECT_EQ(run_startup(folders_, carried(), steps), -1);
  EXPECT_EQ(messages, std::vector<std::string>{kNoWindowMessage});
  EXPECT_EQ(runs, 0);

  steps.create_window = [] { return true; };
  EXPECT_EQ(run_startup(folders_, carried(), steps), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(messages.size(), 1u);
}

// Reads the real system folders: the engine folder must be the platform's program data folder, and
// the temporary folder must pass is_private_folder.
TEST(StartupFolders, TheProgramsDataAndPrivateTemporaryFoldersAreFound) {
  const StartupFolders folders = folders_from_system();
  EXPECT_FALSE(folders.program_dir.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folders.program_dir));
  EXPECT_EQ(folders.engine_dir, platform::program_data_folder());
  EXPECT_FALSE(folders.temp_dir.empty());
  EXPECT_TRUE(platform::is_private_folder(folders.temp_dir));
}

}  // namespace
}  // namespace lexomir::ui
