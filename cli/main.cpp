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
  // Tied, every write to standard error flushes standard output first, from whichever thread writes the
  // message, while the batch's own thread writes answers there: the two streams are owned apart.
  std::cerr.tie(nullptr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The cookies of earlier runs, of this tool's and of the window's, and this run's kept for the next.
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  return lexomir::run_cli(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
