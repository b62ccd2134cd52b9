// A thread of the system's own with the default stack size, whose handle is closed at once.
#include <windows.h>

#include <memory>

#include "platform/threads/detached_thread.h"

namespace lexomir::platform {
namespace {

DWORD WINAPI run_job(void* parameter) {
  const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(parameter));
  (*job)();
  return 0;
}

}  // namespace

bool start_detached_thread(std::function<void()> job) {
  if (!job) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(job));
  HANDLE thread = CreateThread(nullptr, 0, &run_job, owned.get(), 0, nullptr);
  if (!thread) return false;
  owned.release();
  CloseHandle(thread);
  return true;
}

}  // namespace lexomir::platform
