// The Windows build's cookie store, held in memory by the process as libcurl's store is on Linux: WinINet's
// own keeps whatever a server sets in files of its own and sends it all back, so its requests go with its
// cookies off and the layer sends and takes cookies through this store (cookie_jar.h).
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "platform/inet/cookie_store.h"

namespace lexomir::platform {
namespace {

struct Kept {
  StoredCookie cookie;
  std::uint64_t since = 0;  // a cookie set again keeps its first time, as browsers do
};

struct Jar {
  std::mutex mutex;
  std::vector<Kept> cookies;  // oldest first
  std::uint64_t next = 0;
};

Jar& jar() {
  static Jar* kept = new Jar;  // used by detached workers until the process ends
  return *kept;
}

bool expired(long long expires, long long now) { return expires != 0 && expires <= now; }

// Drops the expired cookies. The caller holds the jar's lock.
void drop_expired(Jar& j) {
  const long long now = static_cast<long long>(std::time(nullptr));
  std::erase_if(j.cookies, [now](const Kept& kept) { return expired(kept.cookie.expires, now); });
}

}  // namespace

void clear_cookies() {
  Jar& j = jar();
  std::lock_guard lock(j.mutex);
  j.cookies.clear();
}

std::vector<StoredCookie> stored_cookies() {
  Jar& j = jar();
  std::lock_guard lock(j.mutex);
  drop_expired(j);
  std::vector<StoredCookie> out;
  out.reserve(j.cookies.size());
  for (const Kept& kept : j.cookies) out.push_back(kept.cookie);
  return out;
}

bool add_cookie_line(const std::string& line) {
  std::optional<StoredCookie> cookie = cookie_of_line(line);
  if (!cookie) return false;
  Jar& j = jar();
  std::lock_guard lock(j.mutex);
  const auto same = std::find_if(j.cookies.begin(), j.cookies.end(),
                                 [&](const Kept& kept) { return kept.cookie.key == cookie->key; });
  // One that has expired takes the cookie of its key away, as a server deletes a cookie.
  if (expired(cookie->expires, static_cast<long long>(std::time(nullptr)))) {
    if (same != j.cookies.end()) j.cookies.erase(same);
    return true;
  }
  note_cookies_added();
  if (same != j.cookies.end()) {
    same->cookie = std::move(*cookie);
  } else {
    j.cookies.push_back({std::move(*cookie), j.next++});
  }
  return true;
}

void remove_cookie(const StoredCookie& cookie) {
  Jar& j = jar();
  std::lock_guard lock(j.mutex);
  std::erase_if(j.cookies, [&](const Kept& kept) { return kept.cookie.key == cookie.key; });
}

void keep_cookie_limits() {
  Jar& j = jar();
  std::lock_guard lock(j.mutex);
  drop_expired(j);
  std::vector<StoredCookie> listed;
  listed.reserve(j.cookies.size());
  for (const Kept& kept : j.cookies) listed.push_back(kept.cookie);
  std::vector<std::size_t> beyond = cookies_beyond_limits(listed);
  if (beyond.empty()) return;
  std::sort(beyond.begin(), beyond.end());
  std::vector<Kept> left;
  left.reserve(j.cookies.size() - beyond.size());
  std::size_t next_out = 0;
  for (std::size_t i = 0; i < j.cookies.size(); ++i) {
    if (next_out < beyond.size() && beyond[next_out] == i) {
      ++next_out;
      continue;
    }
    left.push_back(std::move(j.cookies[i]));
  }
  j.cookies = std::move(left);
}

std::optional<long long> cookie_date(const std::string& text) {
  SYSTEMTIME when{};
  if (text.empty() || !InternetTimeToSystemTimeA(text.c_str(), &when, 0) || when.wYear == 0)
    return std::nullopt;
  FILETIME file_time{};
  if (!SystemTimeToFileTime(&when, &file_time)) return std::nullopt;
  // FILETIME counts 100 ns steps from 1601.
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
  constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;
  if (ticks < kTicksTo1970) return 0;
  return static_cast<long long>((ticks - kTicksTo1970) / 10000000ull);
}

}  // namespace lexomir::platform
