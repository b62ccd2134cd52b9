// Standard error's one writer: a message never lands on the progress bar's line, the bar comes back below
// it, and nothing but whole lines reaches a stream that is no terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "cli/line_printer.h"

namespace lexomir {
namespace {

TEST(LinePrinter, MessagesGetLinesOfTheirOwnBesideTheStatus) {
  std::ostringstream terminal;
  LinePrinter printer(terminal, true);
  printer.line("before");
  printer.status("[##--] question 1 of 2");
  printer.line("lexomir-cli: line 1: unreachable");
  printer.status("[####] question 2 of 2");
  printer.finish();
  printer.line("lexomir-cli: 2 questions");
  EXPECT_EQ(terminal.str(),
            "before\n"
            "\r\x1b[K[##--] question 1 of 2"
            "\r\x1b[Klexomir-cli: line 1: unreachable\n[##--] question 1 of 2"
            "\r\x1b[K[####] question 2 of 2\n"
            "lexomir-cli: 2 questions\n");

  std::ostringstream file;
  LinePrinter plain(file, false);
  plain.status("[##--] question 1 of 2");
  plain.line("a");
  plain.finish();
  plain.line("b");
  EXPECT_EQ(file.str(), "a\nb\n");
}

TEST(LinePrinter, LinesFromManyThreadsStayWhole) {
  std::ostringstream terminal;
  LinePrinter printer(terminal, true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&printer, t] {
      for (int i = 0; i < 200; ++i) {
        printer.status("bar " + std::to_string(t));
        printer.line("message " + std::to_string(t));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  printer.finish();
  // Every message begins right after the erase and ends its line.
  std::istringstream lines(terminal.str());
  int messages = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.rfind("\r\x1b[Kmessage ");
    if (at == std::string::npos) continue;
    EXPECT_EQ(line.size(), at + std::string("\r\x1b[Kmessage 0").size()) << line;
    ++messages;
  }
  EXPECT_EQ(messages, 800);
}

}  // namespace
}  // namespace lexomir
