#include <unistd.h>

#include <csignal>

#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_stop.h"
#include "cli/cli.h"
#include "platform/inet/cookie_file.h"
#include "platform/signals/stop_signals.h"

int main(int argc, char** argv) {
  // A reader that goes away (a closed pipe) must end the run with a message and a status, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // Tied, every write to standard error flushes standard output first, from whichever thread writes the
  // message, while the batch's own thread writes answers there: the two streams are owned apart.
  std::cerr.tie(nullptr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The cookies of earlier runs, of this tool's and of the window's, and this run's kept for the next. What
  // befell the cookie file is said before the run and after it, each thing once; saved before main returns,
  // which a stopping signal lets it do.
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  const auto say = [](const lexomir::platform::CookieFileStatus& status) {
    if (!status.message.empty()) std::cerr << "lexomir-cli: " << status.message << '\n' << std::flush;
  };
  say(cookies.loaded());
  lexomir::BatchStop stop;
  const lexomir::platform::StopSignals signals([&stop](int number) {
    stop.request(std::string("interrupted by ") + lexomir::platform::StopSignals::name(number));
  });
  const int status =
      lexomir::run_cli(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &stop);
  say(cookies.save());
  // As a shell reports a process the signal ended: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
  return signals.received() != 0 ? 128 + signals.received() : status;
}
