#pragma once
// The cookies that last between runs: the persistent ones (neither session cookies nor expired ones) kept in
// a file in the program's data folder, in the Netscape cookie file format that curl reads and writes. Both
// programs share the file, and several of each may run at once: every read and write happens under a lock
// file beside it, and a save merges what others wrote since with this process's cookies. The file is
// private to the user, and one that others could have written is neither read nor written.
#include <string>

namespace lexomir::platform {

// The cookie file in the program's data folder.
std::string default_cookie_file();
inline constexpr char kCookieFileName[] = "cookies.txt";

// What became of the cookie file, for a program to say; the store goes on either way, never a failed start.
struct CookieFileStatus {
  enum class Outcome {
    kDone,      // read or written, or there was none to read yet
    kSetAside,  // damaged: moved to a new name beside it, and this run goes on without its cookies
    kNotUsed,   // not the user's alone (or no regular file): neither read nor written
    kFailed,    // could not be locked, read or written
  };
  Outcome outcome = Outcome::kDone;
  // One line for the user, without the program's name; empty when there is nothing to say.
  std::string message;
  // What went wrong, without what follows from it for this run ("; not used"): the same problem met by the
  // load and the save is said once.
  std::string problem;

  bool done() const { return outcome == Outcome::kDone; }
};

// Reads the file into the store. A file that is damaged in any line adds nothing and is set aside.
CookieFileStatus load_cookie_file(const std::string& path);
// Merges the file's cookies, as others left them, with this process's: a cookie that only one side changed
// since this process last read or wrote the file is taken from that side (a cookie this process deleted, or
// that expired, stays gone), and of one that both changed, the one that lasts longer. The store then holds
// the merge; its persistent cookies, within the limits and oldest first, replace the file's content (mode
// 0600), the folder made private when missing. An unchanged file is left alone.
CookieFileStatus save_cookie_file(const std::string& path);

// Loads the file when made and saves it when asked and when it goes.
class PersistentCookies {
 public:
  explicit PersistentCookies(std::string path);
  ~PersistentCookies();
  PersistentCookies(const PersistentCookies&) = delete;
  PersistentCookies& operator=(const PersistentCookies&) = delete;

  const CookieFileStatus& loaded() const { return loaded_; }
  // What saving says that loading has not said already: a file set aside, refused, too large or locked is
  // said once.
  CookieFileStatus save() const;

 private:
  std::string path_;
  CookieFileStatus loaded_;
};

}  // namespace lexomir::platform
