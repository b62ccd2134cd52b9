#include <unistd.h>

#include <csignal>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  // A reader that goes away (a closed pipe) must end the run with a message and a status, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return lexomir::run_cli(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
