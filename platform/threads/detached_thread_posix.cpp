/*
 * Runs the job on a detached std::thread; false for an empty job or a failed start.
 */
#include <system_error>
#include <thread>

#include "platform/threads/detached_thread.h"

namespace lexomir::platform {

bool start_detached_thread(std::function<void()> job) {
  if (!job) return false;
  try {
    // A thread that cannot start throws std::system_error, caught below.
    std::thread(std::move(job)).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace lexomir::platform
