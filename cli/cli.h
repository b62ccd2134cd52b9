#pragma once
// lexomir-cli as a function, so tests can run it in-process on argument vectors and string streams.
#include <iosfwd>
#include <string>
#include <vector>

namespace lexomir {

inline constexpr int kExitOk = 0;             // every question ended ok or with no results
inline constexpr int kExitFailed = 1;         // one could not be asked or answered, or the output was lost
inline constexpr int kExitUsage = 2;          // the arguments or the input were wrong; one line says what
inline constexpr int kExitBlocked = 3;        // the service answered a question with a person check
inline constexpr int kExitInterrupted = 130;  // 128 + the signal: 130 SIGINT, 143 SIGTERM, 129 SIGHUP

class BatchStop;

// args: the arguments after the program name, in the terminal's encoding. err_is_terminal decides whether a
// progress bar is drawn. stop, when given, ends a batch early from another thread (the program's signals).
// names, when given, are the same arguments in UTF-8, the form the files service takes: the files named
// are taken from them (Windows, whose arguments come as UTF-16, so that a GBK terminal does not change a
// file's name); without them the names are the bytes of args, as the system gave them.
int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            bool err_is_terminal = false, BatchStop* stop = nullptr,
            const std::vector<std::string>* names = nullptr);

}  // namespace lexomir
