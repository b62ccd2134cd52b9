#pragma once
// The built lexomir-cli, started as a user would start it: arguments, standard input, exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace lexomir::testing {

struct ProgramOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

// out_path: where standard output goes instead of a file of the folder (such as /dev/full).
inline ProgramOutcome run_program(const std::vector<std::string>& args, const std::string& input = "",
                                  const std::string& out_path = "") {
  TempDir folder;
  const std::string in_path = folder.file("in");
  std::ofstream(in_path, std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  const std::string out_file = out_path.empty() ? folder.file("out") : out_path;
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, folder.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> argv_text = {LEXOMIR_CLI_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  ProgramOutcome outcome;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, LEXOMIR_CLI_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status))
    outcome.status = WEXITSTATUS(wait_status);
  if (out_path.empty()) outcome.out = content_of(folder.file("out"));
  outcome.err = content_of(folder.file("err"));
  return outcome;
}

// Starts the program without waiting for it, its standard streams on /dev/null; -1 when it did not start.
inline pid_t start_program(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv_text = {LEXOMIR_CLI_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, LEXOMIR_CLI_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace lexomir::testing
