#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_stop.h"
#include "batch/terminal_text.h"
#include "cli/cli.h"
#include "cli/options.h"
#include "platform/inet/cookie_file.h"
#include "platform/signals/stop_signals.h"

int main(int argc, char** argv) {
  // Blocks of 64 KB and more get pages of their own, given back when they are freed. Left to itself the C
  // library raises that bound to the largest block freed so far, and a run that builds and drops buffers of
  // a few megabytes (a page's pieces, the sorted blocks of a large result's index) then keeps their memory
  // in the heap after they are gone: up to a megabyte more at the peak of a 1 MB page.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  // A reader that goes away (a closed pipe) must end the run with a message and a status, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // Tied, every write to standard error flushes standard output first, from whichever thread writes the
  // message, while the batch's own thread writes answers there: the two streams are owned apart.
  std::cerr.tie(nullptr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The arguments of a process are for every local user to read (ps, /proc/PID/cmdline): a proxy's password
  // given with -x is blanked there as soon as it is read, as curl does with its own. --proxy-file keeps it
  // off the command line altogether.
  for (const lexomir::ArgumentBytes& secret : lexomir::parse_options(args).secrets) {
    std::memset(argv[secret.argument + 1] + secret.begin, '*', secret.length);
  }
  // The cookies of earlier runs, of this tool's and of the window's, and this run's kept for the next. What
  // befell the cookie file is said before the run and after it, each thing once; saved before main returns,
  // which a stopping signal lets it do.
  const lexomir::platform::PersistentCookies cookies(lexomir::platform::default_cookie_file());
  const auto say = [](const lexomir::platform::CookieFileStatus& status) {
    if (!status.message.empty()) {
      // The message names the cookie file, whose path comes from the environment.
      std::cerr << "lexomir-cli: "
                << lexomir::escape_controls(status.message, lexomir::TerminalEncoding::kUtf8) << '\n'
                << std::flush;
    }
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
