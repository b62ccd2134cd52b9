#pragma once
// lexomir-cli.exe at a Windows console: the arguments and the typed questions come as UTF-16 and become text
// in the terminal's encoding here, and the console is the user's again, as it was, when the run ends.
#include <windows.h>

#include <streambuf>
#include <string>
#include <string_view>

namespace lexomir {

// The text in the code page (CP_UTF8 or 936). A character the code page does not have (an emoji in GBK, a
// lone half of a surrogate pair) becomes the byte 0xFF, which is neither UTF-8 nor GBK: the tool then
// refuses that text as it refuses any line that is not text in its encoding, instead of asking a "?" the
// user never typed.
std::string terminal_text(std::wstring_view text, UINT code_page);

// Standard input at a console, read as the console's own UTF-16 (so that nothing is lost to the console's
// code page) and handed on in the terminal's encoding. A line that begins with Ctrl+Z ends the input, as
// at any Windows prompt; a Ctrl+Z further on in a line is a character of it.
class ConsoleInput final : public std::streambuf {
 public:
  ConsoleInput(HANDLE console, UINT code_page) : console_(console), code_page_(code_page) {}

 protected:
  int_type underflow() override;

 private:
  HANDLE console_;
  UINT code_page_;
  std::string bytes_;
  std::wstring half_pair_;  // the first half of a surrogate pair whose second half is still to come
  bool line_start_ = true;
  bool ended_ = false;
};

// The console as the run needs it, and as it was afterwards: the output code page (and the input one,
// which Wine's terminal console decodes keys by) set to the terminal's encoding, escape sequences on for the
// progress bar. Put back when the object goes, and at a second Ctrl+C, which ends the process at once: the
// object's console handler, registered after the stop handler, runs before it. One object per process.
class ConsoleState {
 public:
  explicit ConsoleState(UINT code_page);
  ~ConsoleState();
  ConsoleState(const ConsoleState&) = delete;
  ConsoleState& operator=(const ConsoleState&) = delete;
};

}  // namespace lexomir
