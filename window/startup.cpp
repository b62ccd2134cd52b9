/*
 * Runs the startup sequence: run_startup makes the window, builds an EngineLoader over the
 * candidate engine paths, then has on_window_created install the engine and the startup skin and
 * attach it. Any status other than ok becomes a fatal message and exit code -1, so the event loop
 * never runs. install_engine runs before attach is called, so an engine written into the data
 * folder is already on disk when the loader is asked to attach.
 */
#include "window/startup.h"

#include "platform/files/files.h"
#include "platform/folders/folders.h"

namespace lexomir::ui {
namespace {

// A fresh file renamed over the target: a link planted there is replaced, never followed, and nobody ever
// sees a half-written file.
bool replace_file(const std::string& path, const std::string& bytes) {
  platform::ReplaceOptions options;
  options.links = platform::LinkHandling::kReplaceLink;
  options.mode = 0644;
  // The error text is dropped, so callers only learn success or failure, and both callers here
  // ignore even that.
  std::string error;
  return platform::replace_content(path, bytes, options, error);
}

}  // namespace

StartupFolders folders_from_system() {
  return {platform::program_folder(), platform::program_data_folder(), platform::user_temp_folder()};
}

int selected_skin(int number) {
  // Number 0 selects the last skin and anything outside 1 to kSkinCount selects none: 0 gives 25,
  // 23 gives 23, 26 and -1 give 0.
  if (number == 0) return kSkinCount;
  return number >= 1 && number <= kSkinCount ? number : 0;
}

std::string engine_file_path(const std::string& folder) { return platform::path_in(folder, kEngineFileName); }

std::string skin_file_path(const std::string& temp_dir) { return platform::path_in(temp_dir, kSkinFileName); }

std::vector<std::string> engine_candidates(const StartupFolders& folders) {
  std::vector<std::string> candidates;
  // Tried in this order: beside the program, the bare name left to the system's search, then the
  // data folder. Empty folders are skipped, so with both empty only the bare name remains.
  if (!folders.program_dir.empty()) candidates.push_back(engine_file_path(folders.program_dir));
  candidates.push_back(kEngineFileName);
  if (!folders.engine_dir.empty()) candidates.push_back(engine_file_path(folders.engine_dir));
  return candidates;
}

void install_engine(const StartupFolders& folders, const CarriedFiles& carried) {
  if (!folders.program_dir.empty() && platform::path_exists(engine_file_path(folders.program_dir))) return;
  if (folders.engine_dir.empty()) return;
  const std::string path = engine_file_path(folders.engine_dir);
  // Anything already at the data-folder path is kept, never overwritten.
  if (platform::path_exists(path)) return;
  const std::string bytes = carried.engine ? carried.engine() : std::string();
  // Nothing is written when nothing is carried or the private folder cannot be made.
  if (bytes.empty() || !platform::make_private_folder(folders.engine_dir)) return;
  replace_file(path, bytes);
}

EngineStatus install_skin(int number, const std::string& temp_dir, const CarriedFiles& carried,
                          EngineLoader& engine) {
  const int skin_number = selected_skin(number);
  // An out-of-range number writes nothing and reports ok without touching the engine.
  if (skin_number == 0) return EngineStatus::ok;
  const std::string skin = carried.skin ? carried.skin(skin_number) : std::string();
  const std::string path = skin_file_path(temp_dir);
  // A skin that could not be written is asked for all the same: the engine makes of it what it can.
  if (!skin.empty()) replace_file(path, skin);
  return engine.attach(path, "");
}

EngineStatus on_window_created(const StartupFolders& folders, const CarriedFiles& carried,
                               EngineLoader& engine) {
  install_engine(folders, carried);
  return install_skin(kStartupSkin, folders.temp_dir, carried, engine);
}

std::string fatal_message(EngineStatus status) {
  // Every other status that is not ok gets the load-failure text.
  if (status == EngineStatus::no_entry) {
    return "The skin engine library \"jedata.dll\" has no entry \"SkinH_AttachEx\".";
  }
  return "The skin engine library \"jedata.dll\" could not be loaded, so its entry \"SkinH_AttachEx\" cannot "
         "be called.";
}

int run_startup(const StartupFolders& folders, const CarriedFiles& carried, const ProgramSteps& steps) {
  if (!steps.create_window()) {
    steps.show_fatal(kNoWindowMessage);
    return -1;
  }
  EngineLoader engine(engine_candidates(folders));
  const EngineStatus status = on_window_created(folders, carried, engine);
  if (status != EngineStatus::ok) {
    steps.show_fatal(fatal_message(status));
    return -1;
  }
  steps.run();
  return 0;
}

}  // namespace lexomir::ui
