#pragma once
// A thread that nobody waits for: the one-click button's run. It ends by itself; the caller keeps no handle.
#include <functional>

namespace lexomir::platform {

// False when no thread could be made; the job is then dropped without running.
bool start_detached_thread(std::function<void()> job);

}  // namespace lexomir::platform
