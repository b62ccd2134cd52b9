#pragma once
// lexomir-cli as a function, so tests can run it in-process on argument vectors and string streams.
#include <iosfwd>
#include <string>
#include <vector>

namespace lexomir {

inline constexpr int kExitOk = 0;       // every question ended ok or with no results
inline constexpr int kExitFailed = 1;   // one could not be asked or answered, or the output was lost
inline constexpr int kExitUsage = 2;    // the arguments or the input were wrong; one line says what
inline constexpr int kExitBlocked = 3;  // the service answered a question with a person check
inline constexpr int kExitInterrupted = 130;

// args: the arguments after the program name. err_is_terminal decides whether a progress bar is drawn.
int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            bool err_is_terminal = false);

}  // namespace lexomir
