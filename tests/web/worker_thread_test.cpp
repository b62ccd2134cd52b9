// Workers run on threads that wait a little for the next job once theirs is done; whatever the mix of
// parked and busy threads, every job runs once, and a worker given up still finishes on its own.
#include "platform/threads/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace lexomir::platform {
namespace {

using namespace std::chrono_literals;

bool ended_within(const WorkerThread& worker, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (worker.wait(limit) == WaitStatus::kEnded) return true;
  }
  return false;
}

TEST(WorkerThread, WorkersOneAfterAnotherEachRunTheirJob) {
  std::atomic<int> runs{0};
  for (int i = 0; i < 50; ++i) {
    WorkerThread worker = WorkerThread::start([&runs] { ++runs; });
    ASSERT_TRUE(worker.started());
    ASSERT_TRUE(ended_within(worker, 5s)) << "worker " << i;
  }
  EXPECT_EQ(runs.load(), 50);
}

TEST(WorkerThread, ManyAtOnceWhileOthersAreParked) {
  // Park a few threads first, then start more workers than are parked, all held until every one started.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ended_within(WorkerThread::start([] {}), 5s));
  std::mutex mutex;
  std::condition_variable released;
  bool go = false;
  std::atomic<int> runs{0};
  std::vector<WorkerThread> workers;
  for (int i = 0; i < 12; ++i) {
    workers.push_back(WorkerThread::start([&] {
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return go; });
      ++runs;
    }));
  }
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  released.notify_all();
  for (const WorkerThread& worker : workers) EXPECT_TRUE(ended_within(worker, 5s));
  EXPECT_EQ(runs.load(), 12);
}

TEST(WorkerThread, AGivenUpWorkerFinishesAndItsThreadServesAgain) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  // Held until after the wait has timed out, so that no scheduling lets it end first.
  WorkerThread slow = WorkerThread::start([finished, release] {
    while (!*release) std::this_thread::sleep_for(1ms);
    *finished = true;
  });
  EXPECT_EQ(slow.wait(1ms), WaitStatus::kTimeout);
  slow.abandon();
  *release = true;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!*finished && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(*finished);
  std::atomic<bool> ran{false};
  EXPECT_TRUE(ended_within(WorkerThread::start([&ran] { ran = true; }), 5s));
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace lexomir::platform
