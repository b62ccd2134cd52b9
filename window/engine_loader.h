#pragma once
// Loads the skin engine library on the first call and keeps it and its entry for the rest of the process.
// The places are tried in order: a path with a folder as given, a bare name through the system's search.
#include <string>
#include <vector>

#include "platform/library/library.h"

namespace lexomir::ui {

enum class EngineStatus { ok, not_found, no_entry };

class EngineLoader {
 public:
  explicit EngineLoader(std::vector<std::string> candidates);
  EngineLoader(const EngineLoader&) = delete;
  EngineLoader& operator=(const EngineLoader&) = delete;

  // Calls SkinH_AttachEx with the two texts (UTF-8; the engine gets them in the ANSI code page); its result
  // is not looked at.
  EngineStatus attach(const std::string& skin_path, const std::string& password);
  int calls() const { return calls_; }
  const std::string& loaded_from() const { return loaded_from_; }

 private:
  // The engine's entry removes its own arguments on 32-bit Windows (__stdcall); the builds here are 64-bit,
  // where every function has the one calling convention.
  using Entry = int (*)(const char*, const char*);

  EngineStatus load();

  std::vector<std::string> candidates_;
  platform::Library library_;
  Entry entry_ = nullptr;
  std::string loaded_from_;
  int calls_ = 0;
};

}  // namespace lexomir::ui
