#include "platform/inet/cookie_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace lexomir::platform {
namespace {

std::array<std::mutex, CURL_LOCK_DATA_LAST> g_locks;

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void*) { g_locks[data].lock(); }
void unlock_share(CURL*, curl_lock_data data, void*) { g_locks[data].unlock(); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool host_in_domain(std::string_view host, std::string_view domain) {
  if (iequals(host, domain)) return true;
  return host.size() > domain.size() + 1 && host[host.size() - domain.size() - 1] == '.' &&
         iequals(host.substr(host.size() - domain.size()), domain);
}

using EasyPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

EasyPtr easy_on_share() {
  EasyPtr easy(curl_easy_init(), curl_easy_cleanup);
  if (easy) curl_easy_setopt(easy.get(), CURLOPT_SHARE, cookie_share());
  return easy;
}

// curl keeps no time of setting that it hands out, so the store notes when it first saw each cookie; a
// cookie set again keeps its first time, as browsers do.
struct SettingOrder {
  std::mutex mutex;
  std::unordered_map<std::string, std::uint64_t> first_seen;
  std::uint64_t next = 0;
};

SettingOrder& setting_order() {
  static SettingOrder* order = new SettingOrder;  // used by detached workers until the process ends
  return *order;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct CookieFields {
  std::string key;     // domain, tail match, path and name: what makes two cookies the same one
  std::string domain;  // without a leading dot, lower case
  long long expires = 0;
};

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

std::optional<CookieFields> fields_of(std::string_view line) {
  if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) line.remove_prefix(kHttpOnlyPrefix.size());
  std::array<std::string_view, 7> field;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const std::size_t tab = line.find('\t');
    if ((tab == std::string_view::npos) != (i == field.size() - 1)) return std::nullopt;
    field[i] = line.substr(0, tab);
    if (tab != std::string_view::npos) line.remove_prefix(tab + 1);
  }
  CookieFields out;
  std::string_view domain = field[0];
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  out.domain = lower(domain);
  out.key = lower(field[0]) + '\t' + std::string(field[1]) + '\t' + std::string(field[2]) + '\t' +
            std::string(field[5]);
  const std::string expires(field[4]);
  char* end = nullptr;
  out.expires = std::strtoll(expires.c_str(), &end, 10);
  return out;
}

bool expired(long long expires, long long now) { return expires != 0 && expires <= now; }

struct ListedCookie {
  StoredCookie cookie;
  CookieFields fields;
  std::uint64_t since = 0;
};

// Every live cookie, oldest first. The caller holds the order's lock.
std::vector<ListedCookie> list_cookies(SettingOrder& order) {
  std::vector<ListedCookie> out;
  EasyPtr easy = easy_on_share();
  if (!easy) return out;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
  const long long now = static_cast<long long>(std::time(nullptr));
  std::unordered_map<std::string, std::uint64_t> still_there;
  for (const curl_slist* item = list; item != nullptr; item = item->next) {
    std::optional<CookieFields> fields = fields_of(item->data);
    if (!fields || expired(fields->expires, now)) continue;
    auto [seen, added] = order.first_seen.try_emplace(fields->key, order.next);
    if (added) ++order.next;
    still_there.emplace(fields->key, seen->second);
    out.push_back({{item->data, fields->key, fields->expires}, std::move(*fields), seen->second});
  }
  curl_slist_free_all(list);
  order.first_seen = std::move(still_there);
  std::sort(out.begin(), out.end(),
            [](const ListedCookie& a, const ListedCookie& b) { return a.since < b.since; });
  return out;
}

// curl drops a cookie when one of the same key that has expired takes its place.
void evict(CURL* easy, const StoredCookie& cookie) {
  std::string line = cookie.line;
  std::size_t at = 0;
  for (int tabs = 0; tabs < 4; ++tabs) at = line.find('\t', at) + 1;
  line.replace(at, line.find('\t', at) - at, "1");
  curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
}

}  // namespace

CURLSH* cookie_share() {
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
  order.first_seen.clear();
  EasyPtr easy = easy_on_share();
  if (easy) curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

namespace {
std::atomic<bool> g_cookies_added{true};
}  // namespace

void note_cookies_added() { g_cookies_added.store(true, std::memory_order_relaxed); }

void keep_cookie_limits_if_added() {
  if (g_cookies_added.exchange(false, std::memory_order_relaxed)) keep_cookie_limits();
}

void keep_cookie_limits() {
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  std::vector<ListedCookie> cookies = list_cookies(order);
  if (cookies.size() <= kCookiesPerDomain) return;
  EasyPtr easy = easy_on_share();
  if (!easy) return;
  // From the newest back: a cookie past its domain's share, or past the whole store's, goes.
  std::unordered_map<std::string, std::size_t> per_domain;
  std::size_t kept = 0;
  for (auto it = cookies.rbegin(); it != cookies.rend(); ++it) {
    if (++per_domain[it->fields.domain] > kCookiesPerDomain || kept == kCookiesInAll) {
      evict(easy.get(), it->cookie);
      order.first_seen.erase(it->fields.key);
    } else {
      ++kept;
    }
  }
}

std::vector<StoredCookie> within_cookie_limits(const std::vector<StoredCookie>& cookies) {
  // From the newest back, as keep_cookie_limits goes: a cookie past its domain's share, or past the whole
  // store's, is left out.
  std::vector<bool> kept(cookies.size(), false);
  std::unordered_map<std::string, std::size_t> per_domain;
  std::size_t in_all = 0;
  for (std::size_t i = cookies.size(); i-- > 0 && in_all < kCookiesInAll;) {
    const std::optional<CookieFields> fields = fields_of(cookies[i].line);
    if (!fields || ++per_domain[fields->domain] > kCookiesPerDomain) continue;
    kept[i] = true;
    ++in_all;
  }
  std::vector<StoredCookie> out;
  out.reserve(in_all);
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    if (kept[i]) out.push_back(cookies[i]);
  }
  return out;
}

std::vector<StoredCookie> stored_cookies() {
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  std::vector<StoredCookie> out;
  for (ListedCookie& cookie : list_cookies(order)) out.push_back(std::move(cookie.cookie));
  return out;
}

bool add_cookie_line(const std::string& line) {
  std::optional<CookieFields> fields = fields_of(line);
  if (!fields) return false;
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  EasyPtr easy = easy_on_share();
  if (!easy || curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, line.c_str()) != CURLE_OK) return false;
  note_cookies_added();
  if (order.first_seen.try_emplace(fields->key, order.next).second) ++order.next;
  return true;
}

void remove_cookie(const StoredCookie& cookie) {
  if (!fields_of(cookie.line)) return;
  SettingOrder& order = setting_order();
  std::lock_guard lock(order.mutex);
  EasyPtr easy = easy_on_share();
  if (!easy) return;
  evict(easy.get(), cookie);
  order.first_seen.erase(cookie.key);
}

std::optional<StoredCookie> cookie_of_line(std::string_view line) {
  std::optional<CookieFields> fields = fields_of(line);
  if (!fields) return std::nullopt;
  return StoredCookie{std::string(line), std::move(fields->key), fields->expires};
}

std::optional<std::string> netscape_cookie_line(const std::string& host, const std::string& name,
                                                const std::string& data) {
  std::string_view rest(data);
  std::size_t semi = rest.find(';');
  std::string_view value = trim(rest.substr(0, semi));
  std::string domain = host;
  bool tailmatch = false;
  std::string path = "/";
  bool secure = false;
  bool http_only = false;
  long long expires = 0;  // a session cookie
  std::optional<long long> max_age;
  while (semi != std::string_view::npos) {
    rest.remove_prefix(semi + 1);
    semi = rest.find(';');
    std::string_view attribute = trim(rest.substr(0, semi));
    std::size_t eq = attribute.find('=');
    std::string_view key = trim(attribute.substr(0, eq));
    std::string_view val = eq == std::string_view::npos ? std::string_view{} : trim(attribute.substr(eq + 1));
    if (iequals(key, "path") && !val.empty() && val.front() == '/') {
      path = std::string(val);
    } else if (iequals(key, "domain") && !val.empty()) {
      if (val.front() == '.') val.remove_prefix(1);
      if (!val.empty() && host_in_domain(host, val)) {
        domain = "." + std::string(val);
        tailmatch = true;
      }
    } else if (iequals(key, "expires")) {
      std::time_t when = curl_getdate(std::string(val).c_str(), nullptr);
      if (when != -1) expires = when > 0 ? when : 1;
    } else if (iequals(key, "max-age")) {
      char* end = nullptr;
      std::string digits(val);
      long long seconds = std::strtoll(digits.c_str(), &end, 10);
      if (!digits.empty() && *end == '\0') max_age = seconds;
    } else if (iequals(key, "secure")) {
      secure = true;
    } else if (iequals(key, "httponly")) {
      http_only = true;
    }
  }
  if (max_age) expires = *max_age <= 0 ? 1 : static_cast<long long>(std::time(nullptr)) + *max_age;

  std::string line = std::string(http_only ? "#HttpOnly_" : "") + domain + '\t' +
                     (tailmatch ? "TRUE" : "FALSE") + '\t' + path + '\t' + (secure ? "TRUE" : "FALSE") +
                     '\t' + std::to_string(expires) + '\t' + name + '\t' + std::string(value);
  if (name.empty() || host.empty() || line.find_first_of("\r\n") != std::string::npos ||
      name.find('\t') != std::string::npos || value.find('\t') != std::string_view::npos) {
    return std::nullopt;
  }
  return line;
}

}  // namespace lexomir::platform
