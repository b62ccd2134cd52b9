#pragma once
// Starting a program from a test as a user would start it, waiting for it within a bound, and reading what
// it wrote: the one way every test runs the built programs and the tools it checks their files with
// (python3, localedef, tinyproxy). Standard input comes from bytes or a path; standard output and standard
// error go to files of a private folder (or a given path), so that a test can signal the program while it
// runs and read what it said afterwards, up to a cap.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace lexomir::testing {

// More than any program under test writes; a run that writes more is cut there when read back.
inline constexpr std::size_t kMaxProgramOutput = 64u << 20;
// Far longer than any run takes on a busy machine.
inline constexpr std::chrono::seconds kProgramBound{60};

struct ProgramRun {
  std::vector<std::string> args;  // args[0]: the program's path
  std::string input;              // the bytes of standard input
  std::string input_path;         // standard input from this path instead (a pipe, /dev/null)
  std::string out_path;           // standard output to this path instead of a file of the run (/dev/full)
  bool keep_output = true;        // false: standard output and error go to /dev/null
  // "NAME=value", each in place of NAME in the test's own environment.
  std::vector<std::string> environment;
};

// A started program; killed and reaped when it is dropped before it ended.
class Child {
 public:
  explicit Child(const ProgramRun& run);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0 || ended_; }
  pid_t pid() const { return pid_; }
  const std::string& start_error() const { return start_error_; }
  void signal(int number) const;

  // Its exit status once it ends; -1 when a signal ended it, or when it did not end within the bound (it is
  // killed then, and timed_out() says so).
  int finish(std::chrono::seconds bound = kProgramBound);
  // Asks it to end (SIGTERM) and kills it when it has not ended within grace.
  void stop(std::chrono::milliseconds grace);
  bool has_ended();
  int ended_by() const { return ended_by_; }
  bool timed_out() const { return timed_out_; }

  // What it wrote so far, up to kMaxProgramOutput.
  std::string out() const;
  std::string err() const;
  // A file in the run's private folder.
  std::string file(const std::string& name) const { return folder_.file(name); }

 private:
  TempDir folder_;
  std::string out_path_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
  int ended_by_ = 0;
  bool timed_out_ = false;
  std::string start_error_;
};

struct ProgramOutcome {
  int status = -1;  // the exit status; -1 when it did not start, a signal ended it, or it ran out of time
  int signal = 0;   // the signal that ended it, or 0
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Runs the program to its end within the bound.
ProgramOutcome run_to_end(const ProgramRun& run, std::chrono::seconds bound = kProgramBound);

// A Python script (python3 -c) with its arguments, to its end: how a test reads a file the way a user's
// tools read it (csv, json, openpyxl).
inline ProgramOutcome run_python(const std::string& script, const std::vector<std::string>& args = {}) {
  ProgramRun run;
  run.args = {"python3", "-c", script};
  run.args.insert(run.args.end(), args.begin(), args.end());
  return run_to_end(run);
}

}  // namespace lexomir::testing
