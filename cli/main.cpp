#include <unistd.h>

#include <csignal>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/inet/cookie_file.h"

int main(int argc, char** argv) {
  // A reader that goes away (a closed pipe) must end the run with a message and a status, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The cookies of earlier runs, of this tool's and of the window's, and this run's kept for the next. What
  // befell the cookie file is said before the run and after it, each thing once.
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  const auto say = [](const lexomir::platform::CookieFileStatus& status) {
    if (!status.message.empty()) std::cerr << "lexomir-cli: " << status.message << '\n' << std::flush;
  };
  say(cookies.loaded());
  const int code = lexomir::run_cli(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  say(cookies.save());
  return code;
}
