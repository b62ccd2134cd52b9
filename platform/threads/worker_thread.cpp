#include "platform/threads/worker_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lexomir::platform {
namespace {
std::atomic<int> g_live_workers{0};

// Threads that finished a job wait a little for the next one: the keyword method starts a worker for each
// question page, and a fresh thread each time paid for its start and for faulting in a fresh stack. Never
// destroyed, so a parked thread never waits on a lock that the end of the program has freed.
class ThreadPark {
 public:
  static ThreadPark& instance() {
    static ThreadPark* park = new ThreadPark;
    return *park;
  }

  // Runs the job on a parked thread, or on a new one when none is free; false when no thread could be made.
  bool run(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      if (idle_ > waiting_jobs_.size()) {
        waiting_jobs_.push_back(std::move(job));
        job_ready_.notify_one();
        return true;
      }
    }
    try {
      std::thread([this, first = std::move(job)]() mutable { serve(std::move(first)); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kMostIdle = 4;
  static constexpr std::chrono::seconds kIdleTime{2};

  void serve(std::function<void()> job) {
    for (;;) {
      job();
      job = nullptr;
      std::unique_lock lock(mutex_);
      if (idle_ >= kMostIdle) return;
      ++idle_;
      job_ready_.wait_for(lock, kIdleTime, [this] { return !waiting_jobs_.empty(); });
      --idle_;
      if (waiting_jobs_.empty()) return;
      job = std::move(waiting_jobs_.front());
      waiting_jobs_.erase(waiting_jobs_.begin());
    }
  }

  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::size_t idle_ = 0;
  std::vector<std::function<void()>> waiting_jobs_;
};

}  // namespace

struct WorkerThread::State {
  std::mutex mutex;
  std::condition_variable ended_signal;
  bool ended = false;
  std::function<void()> job;
};

WorkerThread WorkerThread::start(std::function<void()> job) {
  auto state = std::make_shared<State>();
  state->job = std::move(job);
  ++g_live_workers;
  const bool running = ThreadPark::instance().run([state] {
    state->job();
    // The job's captures (connections, buffers) go now, not when the last handle lets go of the state.
    state->job = nullptr;
    {
      std::lock_guard lock(state->mutex);
      state->ended = true;
    }
    state->ended_signal.notify_all();
    --g_live_workers;
  });
  if (!running) {
    --g_live_workers;
    return {};
  }
  WorkerThread worker;
  worker.state_ = std::move(state);
  return worker;
}

bool WorkerThread::ended() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->ended;
}

WaitStatus WorkerThread::wait(std::chrono::milliseconds timeout) const {
  if (timeout.count() < 0) timeout = std::chrono::milliseconds(0);
  const bool whole = timeout <= kWaitSlice;
  const auto span = whole ? timeout : kWaitSlice;
  if (!state_) {
    std::this_thread::sleep_for(span);
    return WaitStatus::kFailed;
  }
  std::unique_lock lock(state_->mutex);
  if (state_->ended_signal.wait_for(lock, span, [this] { return state_->ended; })) return WaitStatus::kEnded;
  return whole ? WaitStatus::kTimeout : WaitStatus::kEvents;
}

int live_worker_count() { return g_live_workers.load(); }

double monotonic_milliseconds() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace lexomir::platform
