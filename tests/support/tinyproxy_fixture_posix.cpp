#include "tests/support/tinyproxy_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/free_port.h"

namespace lexomir::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = TINYPROXY_PROGRAM;
constexpr int kAttempts = 3;  // a free port can be taken by someone else before tinyproxy binds it
constexpr auto kStartTimeout = 10s;
constexpr auto kStopTimeout = 3s;

std::string make_private_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lexomir-tinyproxy-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return ::mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : std::string();
}

}  // namespace

Tinyproxy::Tinyproxy(std::string extra_config) {
  if (::access(kProgram, X_OK) != 0) {
    error_ = std::string(kProgram) + " is missing: run scripts/install-deps.sh to install tinyproxy";
  } else if (folder_ = make_private_folder(); folder_.empty()) {
    error_ = "cannot make a temporary folder for tinyproxy";
  } else {
    for (int attempt = 0; attempt < kAttempts && !ok(); ++attempt) {
      if (!start_once(extra_config)) end_child();
    }
  }
  if (!ok()) ADD_FAILURE() << "tinyproxy did not start: " << error_;
}

Tinyproxy::~Tinyproxy() {
  end_child();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool Tinyproxy::start_once(const std::string& extra_config) {
  port_ = free_loopback_port();
  if (port_ == 0) {
    error_ = "no free loopback port";
    return false;
  }
  const std::string config = folder_ + "/tinyproxy.conf";
  {
    std::ofstream out(config, std::ios::trunc);
    out << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nLogLevel Info\n" << extra_config;
    if (!out) {
      error_ = "cannot write " + config;
      return false;
    }
  }

  // In the foreground tinyproxy logs to its standard error, which the run keeps; no pid file, so nothing is
  // written outside the folder. As root it keeps running as root (it only warns), which is fine for a proxy
  // that listens on loopback for one test.
  ProgramRun run;
  run.args = {kProgram, "-d", "-c", config};
  child_ = std::make_unique<Child>(run);
  if (!child_->started()) {
    error_ = child_->start_error();
    return false;
  }

  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (child_->has_ended()) {
      error_ = "tinyproxy ended at start; its log:\n" + log();
      return false;
    }
    if (port_accepts(port_)) {
      error_.clear();
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  error_ = "tinyproxy did not accept connections on port " + std::to_string(port_) + "; its log:\n" + log();
  return false;
}

void Tinyproxy::end_child() {
  if (child_) child_->stop(kStopTimeout);
  child_.reset();
  port_ = 0;
}

std::string Tinyproxy::log() const { return child_ ? child_->out() + child_->err() : std::string(); }

}  // namespace lexomir::testing
