// lexomir-cli.exe: the tool's entry on Windows. The arguments arrive as UTF-16 and are handed on in the
// terminal encoding the tool reads (UTF-8, or GBK with --encoding gbk), and in UTF-8 for the files they name;
// standard output carries the bytes as they are, and a console is told which encoding they are in.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_stop.h"
#include "cli/cli.h"
#include "cli/console_win32.h"
#include "platform/inet/cookie_file.h"
#include "platform/signals/stop_signals.h"

namespace {

// The encoding the arguments are to be given in is the one the tool is told to speak.
UINT terminal_code_page(int argc, wchar_t** argv) {
  UINT code_page = CP_UTF8;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view arg = argv[i];
    if (arg == L"--") break;
    std::wstring_view value;
    if (arg == L"--encoding" && i + 1 < argc) {
      value = argv[i + 1];
    } else if (arg.rfind(L"--encoding=", 0) == 0) {
      value = arg.substr(11);
    } else {
      continue;
    }
    code_page = value == L"gbk" || value == L"GBK" ? 936 : CP_UTF8;
  }
  return code_page;
}

bool is_console(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const UINT code_page = terminal_code_page(argc, argv);
  // Bytes in and out as they are: no "\r\n" for "\n", and a piped 0x1A is a byte like any other, as it
  // is to the Linux tool (a file of questions a pipe carries is read to its end). Typed questions end
  // with Ctrl+Z, which the console reader below sees.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    args.push_back(lexomir::terminal_text(argv[i], code_page));
    names.push_back(lexomir::terminal_text(argv[i], CP_UTF8));
  }
  // The cookies of earlier runs, of this tool's and of the window's, and this run's kept for the next, in the
  // same file as on Linux: what befell it is said before the run and after it, each thing once.
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  const auto say = [](const lexomir::platform::CookieFileStatus& status) {
    if (!status.message.empty()) std::cerr << "lexomir-cli: " << status.message << '\n' << std::flush;
  };
  say(cookies.loaded());
  // Ctrl+C stops a batch as on Linux: no question after it, whole answers kept, the status of an interrupt.
  lexomir::BatchStop stop;
  const lexomir::platform::StopSignals signals([&stop](int number) {
    stop.request(std::string("interrupted by ") + lexomir::platform::StopSignals::name(number));
  });
  // After the stop handler, so that its own handler runs first at a second Ctrl+C.
  const lexomir::ConsoleState console(code_page);
  const bool err_is_terminal = is_console(STD_ERROR_HANDLE);
  std::unique_ptr<lexomir::ConsoleInput> typed;
  std::unique_ptr<std::istream> typed_stream;
  if (is_console(STD_INPUT_HANDLE)) {
    typed = std::make_unique<lexomir::ConsoleInput>(GetStdHandle(STD_INPUT_HANDLE), code_page);
    typed_stream = std::make_unique<std::istream>(typed.get());
  }
  const int status = lexomir::run_cli(args, typed_stream ? *typed_stream : std::cin, std::cout, std::cerr,
                                      err_is_terminal, &stop, &names);
  say(cookies.save());
  return signals.received() != 0 ? 128 + signals.received() : status;
}
