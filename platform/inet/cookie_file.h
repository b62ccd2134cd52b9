#pragma once
// The cookies that last between runs: the persistent ones (neither session cookies nor expired ones) kept in
// a file in the program's data folder, in the Netscape cookie file format that curl reads and writes. Both
// programs share the file; it is private to the user.
#include <string>

namespace lexomir::platform {

// The cookie file in the program's data folder.
std::string default_cookie_file();
inline constexpr char kCookieFileName[] = "cookies.txt";

// Reads the file into the store. A file that is missing, unreadable or damaged in any line adds nothing and
// returns false: the store then starts empty, never a failed start.
bool load_cookie_file(const std::string& path);
// Writes the persistent cookies within the limits, oldest first, to a temporary file of mode 0600 beside
// `path` and renames it into place, making the folder (0700) when missing. False when that failed.
bool save_cookie_file(const std::string& path);

// Loads the file when made and saves it when asked and when it goes.
class PersistentCookies {
 public:
  explicit PersistentCookies(std::string path);
  ~PersistentCookies();
  PersistentCookies(const PersistentCookies&) = delete;
  PersistentCookies& operator=(const PersistentCookies&) = delete;

  bool save() const;
  bool loaded() const { return loaded_; }

 private:
  std::string path_;
  bool loaded_ = false;
};

}  // namespace lexomir::platform
