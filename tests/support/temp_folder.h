#pragma once
// A private folder for one test, removed with everything in it.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace lexomir::testing {

class TempDir {
 public:
  // A fresh name, created exclusively: a folder that is already there is never taken over.
  TempDir() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
      const std::filesystem::path candidate =
          base / ("lexomir-test-" + std::to_string(random() % 1000000000000u));
      if (std::filesystem::create_directory(candidate, error)) {
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        path_ = candidate.generic_string();
        return;
      }
    }
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace lexomir::testing
