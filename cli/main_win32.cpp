// lexomir-cli.exe: the tool's entry on Windows. The arguments arrive as UTF-16 and are handed on in the
// terminal encoding the tool reads (UTF-8, or GBK with --encoding gbk); standard output carries the bytes
// as they are, and a console is told which encoding they are in.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_stop.h"
#include "cli/cli.h"
#include "platform/inet/cookie_file.h"
#include "platform/signals/stop_signals.h"

namespace {

std::string narrow(std::wstring_view text, UINT code_page) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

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
    code_page = value == L"gbk" ? 936 : CP_UTF8;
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
  // Bytes in and out as they are: no "\r\n" for "\n", no end at a 0x1A byte.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) SetConsoleOutputCP(code_page);
  if (is_console(STD_INPUT_HANDLE)) SetConsoleCP(code_page);
  const bool err_is_terminal = is_console(STD_ERROR_HANDLE);
  if (err_is_terminal) {
    // The progress bar redraws its line with escape sequences.
    DWORD mode = 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(narrow(argv[i], code_page));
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
  const int status = lexomir::run_cli(args, std::cin, std::cout, std::cerr, err_is_terminal, &stop);
  say(cookies.save());
  return signals.received() != 0 ? 128 + signals.received() : status;
}
