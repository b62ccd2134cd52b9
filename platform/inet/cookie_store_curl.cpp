// The Linux build's cookie store: libcurl's, shared by every transfer through one share handle.
#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/inet/cookie_store.h"
#include "platform/inet/curl_cookie_share.h"

namespace lexomir::platform {
namespace {

// One mutex per kind of shared data, indexed by it; every lock is exclusive, whatever access curl
// asks for.
std::array<std::mutex, CURL_LOCK_DATA_LAST> g_locks;

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void*) { g_locks[data].lock(); }
void unlock_share(CURL*, curl_lock_data data, void*) { g_locks[data].unlock(); }

using EasyPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// A fresh easy handle on the share, so that the COOKIELIST option and info read and write the
// shared store; empty when curl_easy_init fails, and the callers then do nothing.
EasyPtr easy_on_share() {
  EasyPtr easy(curl_easy_init(), curl_easy_cleanup);
  if (easy) curl_easy_setopt(easy.get(), CURLOPT_SHARE, cookie_share());
  return easy;
}

// curl keeps no time of setting that it hands out, so the store notes when it first saw each cookie; a
// cookie set again keeps its first time, as browsers do.
struct SettingOrder {
  std::mutex mutex;
  // Maps a cookie's key to the number it got when first seen; next only grows.
  std::unordered_map<std::string, std::uint64_t> first_seen;
  std::uint64_t next = 0;
};

SettingOrder& setting_order() {
  // Never deleted, so detached workers can still reach it.
  static SettingOrder* order = new SettingOrder;  // used by detached workers until the process ends
  return *order;
}

bool expired(long long expires, long long now) { return expires != 0 && expires <= now; }

struct ListedCookie {
  StoredCookie cookie;
  std::uint64_t since = 0;
};

// Every live cookie, oldest first. The caller holds the order's lock.
std::vector<StoredCookie> list_cookies(SettingOrder& order) {
  std::vector<ListedCookie> listed;
  EasyPtr easy = easy_on_share();
  if (!easy) return {};
  curl_slist* list = nullptr;
  // On failure the list is empty, so keep_cookie_limits then evicts nothing.
  if (curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) return {};
  const long long now = static_cast<long long>(std::time(nullptr));
  // Rebuilding first_seen from what curl still holds forgets cookies that a server deleted or that
  // expired; such a cookie set again later counts as new.
  std::unordered_map<std::string, std::uint64_t> still_there;
  for (const curl_slist* item = list; item != nullptr; item = item->next) {
    std::optional<StoredCookie> cookie = cookie_of_line(item->data);
    if (!cookie || expired(cookie->expires, now)) continue;
    // A key not seen before takes the next number: if A and B got 0 and 1, a later C gets 2.
    auto [seen, added] = order.first_seen.try_emplace(cookie->key, order.next);
    if (added) ++order.next;
    still_there.emplace(cookie->key, seen->second);
    listed.push_back({std::move(*cookie), seen->second});
  }
  curl_slist_free_all(list);
  order.first_seen = std::move(still_there);
  // Ordered by first sighting, oldest first, as cookies_beyond_limits needs.
  std::sort(listed.begin(), listed.end(),
            [](const ListedCookie& a, const ListedCookie& b) { return a.since < b.since; });
  std::vector<StoredCookie> out;
  out.reserve(listed.size());
  for (ListedCookie& cookie : listed) out.push_back(std::move(cookie.cookie));
  return out;
}

// curl drops a cookie when one of the same key that has expired takes its place: the line with its expiry,
// the fifth field, set to 1.
void evict(CURL* easy, const StoredCookie& cookie) {
  std::string line;
  line.reserve(cookie.line.size());
  int field = 0;
  // Example: "a.com\tFALSE\t/\tFALSE\t1700\tn\tv" becomes the same line with 1 in place of 1700:
  // after the fourth tab the old expiry's characters are skipped.
  for (const char c : cookie.line) {
    if (c == '\t') {
      line += c;
      if (++field == 4) line += '1';
    } else if (field != 4) {
      line += c;
    }
  }
  curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
}

}  // namespace

CURLSH* cookie_share() {
  // Runs once, on the first call, under the guard of a function-local static; only cookie data is
  // shared.
  static CURLSH* share = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* s = curl_share_init();
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, lock_share);
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, unlock_share);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    return s;
  }();
  return share;
}

void clear_cookies() {
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  // The order is cleared under the same lock as the store, so no listing sees old numbers for
  // cookies that are gone.
  order.first_seen.clear();
  EasyPtr easy = easy_on_share();
  if (easy) curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

void keep_cookie_limits() {
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  const std::vector<StoredCookie> cookies = list_cookies(order);
  const std::vector<std::size_t> beyond = cookies_beyond_limits(cookies);
  if (beyond.empty()) return;
  EasyPtr easy = easy_on_share();
  if (!easy) return;
  for (std::size_t i : beyond) {
    evict(easy.get(), cookies[i]);
    // Forgotten here, so the key takes a new number if a server sets it again.
    order.first_seen.erase(cookies[i].key);
  }
}

std::vector<StoredCookie> stored_cookies() {
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  return list_cookies(order);
}

bool add_cookie_line(const std::string& line) {
  std::optional<StoredCookie> cookie = cookie_of_line(line);
  if (!cookie) return false;
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  EasyPtr easy = easy_on_share();
  // The line itself goes to curl; false when the handle cannot be made or curl refuses the line.
  if (!easy || curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, line.c_str()) != CURLE_OK) return false;
  note_cookies_added();
  // A key already seen keeps its number, so a cookie set again keeps its place among the oldest.
  if (order.first_seen.try_emplace(cookie->key, order.next).second) ++order.next;
  return true;
}

void remove_cookie(const StoredCookie& cookie) {
  // A line that holds no cookie is ignored, since evict would hand curl a line of another shape.
  if (!cookie_of_line(cookie.line)) return;
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  EasyPtr easy = easy_on_share();
  if (!easy) return;
  evict(easy.get(), cookie);
  order.first_seen.erase(cookie.key);
}

std::optional<long long> cookie_date(const std::string& text) {
  const std::time_t when = curl_getdate(text.c_str(), nullptr);
  // curl_getdate gives -1 for text it cannot read as a date.
  if (when == -1) return std::nullopt;
  return static_cast<long long>(when);
}

}  // namespace lexomir::platform
