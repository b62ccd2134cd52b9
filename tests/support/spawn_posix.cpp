/*
 * Starts a test's program with posix_spawnp, its standard streams redirected to files in the
 * Child's private folder, and follows it until it is reaped. has_ended reaps a finished child with
 * a non-blocking waitpid and records its exit status or signal; finish and stop poll it every 5 ms
 * and, past their deadline, kill and reap the child themselves. Once the child is reaped, pid_ is
 * -1 and ended_ is true, so the destructor and signal leave it alone. run_to_end ties these
 * together and reads the output files only after the child has ended.
 */
#include "tests/support/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "tests/support/file_helpers.h"

extern char** environ;

namespace lexomir::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers point into the strings themselves, so the result holds only while `texts` lives
// unchanged; the trailing null ends argv and envp as exec requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// The test's environment with the run's own entries in place of those of the same name.
std::vector<std::string> environment_for(const std::vector<std::string>& own) {
  // The run's own entries come first; an inherited entry is dropped when an own entry starts with
  // its "NAME=". For own {"LANG=C"}, "LANG=en_US.UTF-8" is dropped (its name is "LANG="), but
  // "LANGUAGE=x" is kept, because "LANG=C" does not start with "LANGUAGE=".
  std::vector<std::string> result = own;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : own) replaced = replaced || mine.rfind(name, 0) == 0;
    if (!replaced) result.push_back(text);
  }
  return result;
}

}  // namespace

Child::Child(const ProgramRun& run) {
  if (run.args.empty() || !folder_.ok()) {
    start_error_ = "nothing to start, or no folder for its output";
    return;
  }
  // Standard input is always a file: the given path, or else the run's bytes written to the
  // folder's "in", which is an empty file when there are no bytes.
  const std::string in_path = run.input_path.empty() ? folder_.file("in") : run.input_path;
  if (run.input_path.empty()) write(in_path, run.input);
  // A path given for standard output is the test's to read (it may be a device that never ends).
  const bool own_out = run.keep_output && run.out_path.empty();
  // Only an output file the Child owns is remembered, so out() returns empty for a given path or
  // for output sent to /dev/null.
  if (own_out) out_path_ = folder_.file("out");
  const std::string out_path = own_out ? out_path_ : run.keep_output ? run.out_path : "/dev/null";
  const std::string err_path = run.keep_output ? folder_.file("err") : "/dev/null";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Copies, because pointers() needs writable strings, which the const run cannot give, and they
  // must live until posix_spawnp has returned.
  std::vector<std::string> args = run.args;
  std::vector<std::string> environment = environment_for(run.environment);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(environment);
  // posix_spawnp: a tool named without a folder (python3) is looked for on PATH, as a shell would.
  const int spawned = posix_spawnp(&pid_, args.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno; pid_ is reset so that
  // started() is false.
  if (spawned != 0) {
    pid_ = -1;
    start_error_ = "cannot start " + args.front() + ": " + std::strerror(spawned);
  }
}

// A child that is still running, or has ended without being reaped, is killed and reaped here, so
// neither a process nor a zombie outlives the test.
Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void Child::signal(int number) const {
  if (pid_ > 0) ::kill(pid_, number);
}

bool Child::has_ended() {
  if (pid_ <= 0) return true;
  int status = 0;
  // 0 means the child is still running; a negative result still counts as ended, with status_ left
  // at -1 and no signal recorded.
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return false;
  pid_ = -1;
  ended_ = true;
  if (done < 0) return true;
  // A child ended by a signal gets status -1 and its signal in ended_by_; a normal exit leaves
  // ended_by_ at 0.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ended_by_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

int Child::finish(std::chrono::seconds bound) {
  const auto deadline = Clock::now() + bound;
  // A child that never started counts as ended at once, so finish returns -1 straight away.
  while (!has_ended()) {
    if (Clock::now() > deadline) {
      timed_out_ = true;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // Recorded as has_ended would record it, so a later has_ended or the destructor does
      // nothing.
      pid_ = -1;
      ended_ = true;
      status_ = -1;
      ended_by_ = SIGKILL;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

void Child::stop(std::chrono::milliseconds grace) {
  if (has_ended()) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + grace;
  while (!has_ended()) {
    // Past the grace the child is killed; status_ stays -1 and ended_by_ records SIGKILL.
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      ended_ = true;
      ended_by_ = SIGKILL;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string Child::out() const { return out_path_.empty() ? "" : content_of(out_path_, kMaxProgramOutput); }
std::string Child::err() const { return content_of(folder_.file("err"), kMaxProgramOutput); }

ProgramOutcome run_to_end(const ProgramRun& run, std::chrono::seconds bound) {
  Child child(run);
  ProgramOutcome outcome;
  if (!child.started()) {
    outcome.err = child.start_error();
    return outcome;
  }
  // The output files are read only after finish, once the child has ended or been killed, so
  // nothing is still writing to them.
  outcome.status = child.finish(bound);
  outcome.signal = child.ended_by();
  outcome.timed_out = child.timed_out();
  outcome.out = child.out();
  outcome.err = child.err();
  return outcome;
}

}  // namespace lexomir::testing
