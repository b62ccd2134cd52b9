// The internet layer over libcurl. A request runs its whole transfer inside send_request, on the multi
// interface so that cancel() from another thread ends it at once; read_file then hands out the buffered body.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/inet/body_pieces.h"
#include "platform/inet/cookie_store.h"
#include "platform/inet/curl_cookie_share.h"
#include "platform/inet/internet.h"
#include "platform/inet/transfer_cancel.h"

namespace lexomir::platform {
namespace {

struct Session {
  std::string agent;
  std::uint32_t access_type = kOpenPreconfig;
  std::string proxy_list;
};

struct Connection {
  Session session;
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
};

struct Request {
  Connection connection;
  std::string method;
  std::string path;
  std::string version;
  std::string referrer;
  std::uint32_t flags = 0;
  std::string data;
  BodyPieces body;
  std::size_t read_position = 0;
  std::string header_block;
  bool has_response = false;
  // Filled while the transfer runs, for outcome().
  TransferOutcome outcome;
  std::uint64_t max_body_bytes = 0;
  bool over_cap = false;
  int block_status = 0;
  std::string block_location;
  bool following = false;
};

using Object = std::variant<Session, Connection, Request>;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// One easy and one multi handle kept by each thread between its transfers: making both anew for every
// question page cost more than the page's own processing, and the multi handle's connection cache lets a
// proxy or server that keeps its connections open serve the next page on the same one. A transfer takes
// the thread's handles and gives them back when it ends; a transfer that finds them taken (none does
// today, as a thread runs one transfer at a time) makes its own.
class ThreadHandles {
 public:
  // A handle once joined to the cookie store stays joined through curl_easy_reset, so a transfer that must
  // not send the store's cookies gets a handle of its own.
  EasyPtr take_easy(bool without_cookies) {
    if (without_cookies || !easy_) return EasyPtr(curl_easy_init());
    return std::move(easy_);
  }
  MultiPtr take_multi() {
    if (multi_) return std::move(multi_);
    MultiPtr multi(curl_multi_init());
    // A few open connections at most wait for the next page, whichever proxies a batch goes through.
    if (multi) curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, 4L);
    return multi;
  }
  // The easy handle forgets every option, since they point into the transfer that just ended. curl_easy_reset
  // keeps the list of cookie files (and would lose it when the next transfer names one again): emptied
  // first, which leaves the shared store as it is.
  void give_back(EasyPtr easy, MultiPtr multi, bool without_cookies) {
    if (easy) {
      curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
      curl_easy_reset(easy.get());
    }
    if (easy && !easy_ && !without_cookies) easy_ = std::move(easy);
    if (multi && !multi_) multi_ = std::move(multi);
  }

 private:
  // Declared so that the easy handle goes before the multi handle whose connections it used.
  MultiPtr multi_;
  EasyPtr easy_;
};

ThreadHandles& thread_handles() {
  thread_local ThreadHandles handles;
  return handles;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

std::vector<std::string> header_lines(std::string_view headers) {
  std::vector<std::string> lines;
  while (!headers.empty()) {
    std::size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

bool has_header(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    std::string_view key(line.data(), colon);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    return key.size() == name.size() && starts_with_nocase(key, name);
  });
}

// The proxy that a "http=HOST:PORT" list (or a bare "HOST:PORT" for every scheme) names for scheme.
std::string proxy_for(const std::string& list, std::string_view scheme) {
  std::string found;
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find_first_of(" ;", pos);
    std::string entry = list.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? list.size() : end + 1;
    if (entry.empty()) continue;
    std::size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      if (found.empty()) found = entry;
    } else if (entry.size() - eq > 1 && eq == scheme.size() && starts_with_nocase(entry, scheme)) {
      found = entry.substr(eq + 1);
    }
  }
  if (found.empty() || found.find("://") != std::string::npos) return found;
  return "http://" + found;
}

// Whether curl sends a request for scheme://host through a proxy of the environment, as it reads the
// variables: http_proxy (lower case only) or https_proxy, then all_proxy, unless no_proxy names the host.
bool environment_proxy_applies(std::string_view scheme, std::string_view host) {
  auto variable = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  std::string_view proxy = scheme == "https" ? variable("https_proxy") : variable("http_proxy");
  if (proxy.empty() && scheme == "https") proxy = variable("HTTPS_PROXY");
  if (proxy.empty()) proxy = variable("all_proxy");
  if (proxy.empty()) proxy = variable("ALL_PROXY");
  if (proxy.empty()) return false;
  std::string_view no_proxy = variable("no_proxy");
  if (no_proxy.empty()) no_proxy = variable("NO_PROXY");
  while (!no_proxy.empty()) {
    const std::size_t end = no_proxy.find(',');
    std::string_view entry = no_proxy.substr(0, end);
    no_proxy.remove_prefix(end == std::string_view::npos ? no_proxy.size() : end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry == "*") return false;
    if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
    if (entry.empty() || entry.size() > host.size()) continue;
    const std::string_view tail = host.substr(host.size() - entry.size());
    if (starts_with_nocase(tail, entry) &&
        (tail.size() == host.size() || host[host.size() - entry.size() - 1] == '.'))
      return false;
  }
  return true;
}

// The path as it goes into the URL: cut before any fragment, blanks, controls and bytes above 0x7E escaped.
std::string url_path(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (path.empty() || path.front() != '/') out += '/';
  for (char c : path.substr(0, path.find('#'))) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const std::size_t n = size * count;
  request->outcome.bytes_received += n;
  if (request->max_body_bytes != 0 && request->body.size() + n > request->max_body_bytes) {
    // Keep what fits and stop reading: returning short makes curl end the transfer.
    request->body.append(data, static_cast<std::size_t>(request->max_body_bytes - request->body.size()));
    request->over_cap = true;
    return 0;
  }
  request->body.append(data, n);
  return n;
}

int status_of(std::string_view status_line) {
  // "HTTP/1.1 302 Found": the three digits after the first blank.
  std::size_t blank = status_line.find(' ');
  if (blank == std::string_view::npos || status_line.size() < blank + 4) return 0;
  int status = 0;
  for (std::size_t i = blank + 1; i < blank + 4; ++i) {
    if (status_line[i] < '0' || status_line[i] > '9') return 0;
    status = status * 10 + (status_line[i] - '0');
  }
  return status;
}

bool has_control_byte(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

// Keeps the header block of the last response only: a followed redirect or a 100 Continue starts a new one.
// Room for the body a response announces, so that a large page is not copied over and over as it grows;
// never more than the cap (or a few megabytes without one), whatever a server claims.
void reserve_announced_body(Request& request, std::string_view value) {
  constexpr std::uint64_t kUncappedReserve = 8u << 20;
  std::uint64_t length = 0;
  std::size_t digits = 0;
  for (char c : value) {
    if (c == ' ' || c == '\t') continue;
    if (c < '0' || c > '9' || ++digits > 12) return;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  const std::uint64_t limit = request.max_body_bytes != 0 ? request.max_body_bytes : kUncappedReserve;
  request.body.expect(static_cast<std::size_t>(std::min(length, limit)));
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  std::string_view line(data, size * count);
  if (starts_with_nocase(line, "HTTP/")) {
    // A new response after a redirect with a Location means that redirect was followed.
    if (request->following && request->block_status >= 300 && request->block_status < 400 &&
        !request->block_location.empty()) {
      request->outcome.redirects.push_back(request->block_location);
    }
    request->header_block.clear();
    request->has_response = true;
    request->block_status = status_of(line);
    request->block_location.clear();
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (starts_with_nocase(line, "Location:")) {
    std::string_view value = line.substr(9);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    request->block_location.assign(value);
  }
  if (starts_with_nocase(line, "Content-Length:")) reserve_announced_body(*request, line.substr(15));
  if (starts_with_nocase(line, "Set-Cookie")) note_cookies_added();
  request->header_block.append(line);
  request->header_block += "\r\n";
  return size * count;
}

class CurlInternet final : public Internet {
 public:
  explicit CurlInternet(const InternetLimits& limits) : limits_(limits) { cookie_share(); }

  InternetHandle open(const std::string& agent, std::uint32_t access_type, const std::string& proxy_list,
                      const std::string&, std::uint32_t) override {
    if (cancelled_) return kNoHandle;
    return add(Session{agent, access_type, proxy_list});
  }

  InternetHandle connect(InternetHandle session, const std::string& host, int port, const std::string& user,
                         const std::string& password, std::uint32_t service, std::uint32_t,
                         std::uintptr_t) override {
    auto* s = find<Session>(session);
    if (cancelled_ || !s || host.empty() || port < 0 || port > 65535 || service != kServiceHttp)
      return kNoHandle;
    return add(Connection{*s, host, port, user, password});
  }

  InternetHandle open_request(InternetHandle connection, const std::string& method, const std::string& path,
                              const std::string& version, const std::string& referrer, std::uint32_t flags,
                              std::uintptr_t) override {
    auto* c = find<Connection>(connection);
    if (cancelled_ || !c || method.empty()) return kNoHandle;
    Request request;
    request.connection = *c;
    request.method = method;
    request.path = path;
    request.version = version;
    request.referrer = referrer;
    request.flags = flags;
    return add(std::move(request));
  }

  bool send_request(InternetHandle handle, std::string_view headers, std::string_view data) override {
    auto* request = find<Request>(handle);
    if (!request || cancelled_) return false;
    request->data.assign(data);
    request->body.clear();
    request->read_position = 0;
    request->header_block.clear();
    request->has_response = false;
    request->outcome = {};
    request->over_cap = false;
    request->block_status = 0;
    request->block_location.clear();
    request->max_body_bytes = limits_.max_body_bytes;
    run_transfer(*request, headers);
    return request->has_response;
  }

  TransferOutcome outcome(InternetHandle handle) const override {
    auto it = objects_.find(handle);
    if (it == objects_.end()) return {};
    const auto* request = std::get_if<Request>(&it->second);
    return request ? request->outcome : TransferOutcome{};
  }

  bool read_file(InternetHandle handle, char* buffer, std::uint32_t size, std::uint32_t& read) override {
    read = 0;
    auto* request = find<Request>(handle);
    if (!request) return false;
    const std::size_t n = request->body.copy_out(request->read_position, buffer, size);
    request->read_position += n;
    read = static_cast<std::uint32_t>(n);
    return true;
  }

  void read_rest(InternetHandle handle, std::string& out) override {
    auto* request = find<Request>(handle);
    if (!request || request->read_position >= request->body.size()) return;
    if (out.empty()) {
      out = request->body.take_joined(request->read_position);
    } else {
      out += request->body.take_joined(request->read_position);
    }
    request->read_position = 0;
  }

  void read_rest_pieces(InternetHandle handle, std::vector<std::string>& out) override {
    auto* request = find<Request>(handle);
    if (!request || request->read_position >= request->body.size()) return;
    for (std::string& piece : request->body.take_pieces(request->read_position))
      out.push_back(std::move(piece));
    request->read_position = 0;
  }

  bool query_info(InternetHandle handle, std::uint32_t level, char* buffer, std::uint32_t& length) override {
    auto* request = find<Request>(handle);
    if (!request || level != kQueryRawHeadersCrlf || !request->has_response) return false;
    const std::string& block = request->header_block;
    if (block.size() + 1 > length) {
      length = static_cast<std::uint32_t>(block.size() + 1);
      return false;
    }
    std::memcpy(buffer, block.c_str(), block.size() + 1);
    length = static_cast<std::uint32_t>(block.size());
    return true;
  }

  bool close_handle(InternetHandle handle) override { return objects_.erase(handle) == 1; }

  bool set_cookie(const std::string& url, const std::string& name, const std::string& data) override {
    std::string_view host(url);
    for (std::string_view scheme : {"http://", "https://"}) {
      if (starts_with_nocase(host, scheme)) host.remove_prefix(scheme.size());
    }
    host = host.substr(0, host.find_first_of("/:"));
    auto line = netscape_cookie_line(std::string(host), name, data);
    if (!line) return false;
    EasyPtr easy(curl_easy_init());
    if (!easy) return false;
    curl_easy_setopt(easy.get(), CURLOPT_SHARE, cookie_share());
    note_cookies_added();
    return curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, line->c_str()) == CURLE_OK;
  }

  void cancel() override {
    cancelled_ = true;
    std::lock_guard lock(running_mutex_);
    if (running_) curl_multi_wakeup(running_);
  }

 private:
  template <typename T>
  T* find(InternetHandle handle) {
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : std::get_if<T>(&it->second);
  }

  InternetHandle add(Object object) {
    InternetHandle handle = next_handle_++;
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  void run_transfer(Request& request, std::string_view headers) {
    const Connection& connection = request.connection;
    const bool secure = (request.flags & kFlagSecure) != 0;
    const std::string scheme = secure ? "https" : "http";
    std::string host =
        connection.host.find(':') != std::string::npos ? "[" + connection.host + "]" : connection.host;
    int port = connection.port != 0 ? connection.port : (secure ? 443 : 80);
    std::string url = scheme + "://" + host + ":" + std::to_string(port) + url_path(request.path);

    // Outlives the handles' return, so that nothing curl does with the handle there can write to it gone.
    char error_buffer[CURL_ERROR_SIZE] = {};
    struct Borrowed {
      explicit Borrowed(bool no_cookies)
          : without_cookies(no_cookies), easy(thread_handles().take_easy(no_cookies)) {}
      ~Borrowed() { thread_handles().give_back(std::move(easy), std::move(multi), without_cookies); }
      bool without_cookies;
      EasyPtr easy;
      MultiPtr multi;
    } borrowed((request.flags & kFlagNoCookies) != 0);
    if (!borrowed.easy) {
      request.outcome.failure = TransferFailure::kOther;
      return;
    }
    CURL* e = borrowed.easy.get();
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);
    configure(e, request, url, scheme, secure);
    ListPtr header_list = header_list_for(request, headers);
    if (!header_list) return;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, header_list.get());

    borrowed.multi = thread_handles().take_multi();
    const auto started = std::chrono::steady_clock::now();
    const std::optional<Performed> performed = perform(borrowed.multi.get(), e);
    if (!performed) {
      request.outcome.failure = TransferFailure::kOther;
      return;
    }
    record_result(e, request, *performed, started, error_buffer);
  }

  // Every option of the transfer but its header lines.
  void configure(CURL* e, Request& request, const std::string& url, const std::string& scheme, bool secure) {
    const Connection& connection = request.connection;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // The deadline is kept by the loop below rather than by curl, so that a transfer it ends is known to be
    // one, whatever clock curl read. The idle limit is a default that never ends a transfer before a
    // deadline its caller chose.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect_timeout.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    const auto idle = std::max(limits_.idle_timeout, limits_.deadline);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>((idle.count() + 999) / 1000)));
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                     request.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!connection.session.agent.empty())
      curl_easy_setopt(e, CURLOPT_USERAGENT, connection.session.agent.c_str());
    if (!request.referrer.empty()) curl_easy_setopt(e, CURLOPT_REFERER, request.referrer.c_str());
    if (!connection.user.empty() || !connection.password.empty()) {
      curl_easy_setopt(e, CURLOPT_USERNAME, connection.user.c_str());
      curl_easy_setopt(e, CURLOPT_PASSWORD, connection.password.c_str());
    }

    // The system's settings are curl's own (the *_proxy variables); any other session names its proxy or
    // none.
    std::string proxy;
    if (connection.session.access_type == kOpenProxy)
      proxy = proxy_for(connection.session.proxy_list, scheme);
    if (connection.session.access_type != kOpenPreconfig) {
      curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
      // A proxy named without a port is an HTTP proxy on port 80, as the system library reads such a
      // list, not curl's own default of 1080.
      curl_easy_setopt(e, CURLOPT_PROXYPORT, 80L);
    }

    request.outcome.through_proxy = !proxy.empty() || (connection.session.access_type == kOpenPreconfig &&
                                                       environment_proxy_applies(scheme, connection.host));
    const bool follow = (request.flags & kFlagNoAutoRedirect) == 0;
    request.following = follow;
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 20L);
    const char* redirect_schemes = secure                                         ? "https"
                                   : (request.flags & kFlagIgnoreRedirectToHttps) ? "http,https"
                                                                                  : "http";
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirect_schemes);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");

    if ((request.flags & kFlagNoCookies) == 0) {
      // Without a cookie file curl neither sends nor keeps cookies, shared store or not.
      curl_easy_setopt(e, CURLOPT_SHARE, cookie_share());
      curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    }

    if (request.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.data.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.data.data());
    }
  }

  // The header lines as curl is to send them; null (with the outcome saying why) when they cannot go out.
  ListPtr header_list_for(Request& request, std::string_view headers) {
    std::vector<std::string> lines = header_lines(headers);
    // A bare CR or another control byte inside a line would let a page's text write header lines of its own.
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return has_control_byte(line); })) {
      request.outcome.failure = TransferFailure::kNotSent;
      request.outcome.detail = "a header line holds a control byte";
      return {};
    }
    std::vector<std::string> list;
    if (!has_header(lines, "Connection")) list.emplace_back("Connection: Keep-Alive");
    if ((request.flags & kFlagReload) && !has_header(lines, "Cache-Control"))
      list.emplace_back("Cache-Control: no-cache");
    if ((request.flags & (kFlagReload | kFlagPragmaNoCache)) && !has_header(lines, "Pragma")) {
      list.emplace_back("Pragma: no-cache");
    }
    list.insert(list.end(), lines.begin(), lines.end());
    // "Name:" takes away a line that curl would add by itself.
    for (const char* name : {"Accept", "Content-Type", "Expect", "Proxy-Connection"}) {
      if (!has_header(lines, name)) list.push_back(std::string(name) + ":");
    }
    if (request.data.empty() && !has_header(lines, "Content-Length")) list.emplace_back("Content-Length:");
    ListPtr header_list;
    for (const std::string& line : list) {
      curl_slist* grown = curl_slist_append(header_list.get(), line.c_str());
      if (!grown) {
        request.outcome.failure = TransferFailure::kOther;
        return {};
      }
      (void)header_list.release();
      header_list.reset(grown);
    }
    return header_list;
  }

  struct Performed {
    CURLcode result = CURLE_OK;
    bool deadline_struck = false;  // our own loop ended it at the deadline
  };

  // Runs the transfer on the multi handle until it ends, is cancelled or meets the deadline; nothing when it
  // could not start.
  std::optional<Performed> perform(CURLM* multi, CURL* e) {
    if (!multi || curl_multi_add_handle(multi, e) != CURLM_OK) return std::nullopt;
    {
      std::lock_guard lock(running_mutex_);
      running_ = multi;
    }
    const bool has_deadline = limits_.deadline.count() > 0;
    const auto deadline_at = std::chrono::steady_clock::now() + limits_.deadline;
    bool deadline_struck = false;
    int still_running = 1;
    while (still_running && !cancelled_) {
      if (curl_multi_perform(multi, &still_running) != CURLM_OK) break;
      if (!still_running) break;
      int wait_ms = 1000;
      if (has_deadline) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_at - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          deadline_struck = true;
          break;
        }
        wait_ms = static_cast<int>(std::min<std::int64_t>(wait_ms, left.count()));
      }
      curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
    }
    {
      std::lock_guard lock(running_mutex_);
      running_ = nullptr;
    }
    CURLcode result = cancelled_        ? CURLE_ABORTED_BY_CALLBACK
                      : deadline_struck ? CURLE_OPERATION_TIMEDOUT
                                        : CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == e) result = message->data.result;
    }
    curl_multi_remove_handle(multi, e);
    return Performed{result, deadline_struck};
  }

  // The status, redirects and failure of the transfer that just ended.
  void record_result(CURL* e, Request& request, const Performed& performed,
                     std::chrono::steady_clock::time_point started, const char* error_buffer) {
    const CURLcode result = performed.result;
    const bool deadline_struck = performed.deadline_struck;
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    request.outcome.status = request.has_response ? static_cast<int>(status) : 0;
    if (request.outcome.status == 0 && request.has_response) request.outcome.status = request.block_status;
    if (result != CURLE_OK || cancelled_) {
      // A redirect whose target could not be reached was followed all the same: where it led counts.
      if (request.following && request.block_status >= 300 && request.block_status < 400 &&
          !request.block_location.empty()) {
        request.outcome.redirects.push_back(request.block_location);
      }
      curl_off_t connected_us = 0;
      curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connected_us);
      const auto elapsed =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      long os_error = 0;
      curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &os_error);
      request.outcome.failure = classify(result, request, connected_us > 0,
                                         deadline_struck || elapsed >= limits_.deadline, os_error);
      request.outcome.detail = deadline_struck
                                   ? "no answer within " + std::to_string(limits_.deadline.count()) + " ms"
                               : error_buffer[0] != '\0' ? error_buffer
                                                         : curl_easy_strerror(result);
    }
    // A response may have set any number of cookies.
    if ((request.flags & kFlagNoCookies) == 0) keep_cookie_limits_if_added();
  }

  // past_deadline: the deadline ended the transfer, or curl's own limits struck when it would have.
  TransferFailure classify(CURLcode result, const Request& request, bool connected, bool past_deadline,
                           long os_error) const {
    const bool proxy = request.outcome.through_proxy;
    if (cancelled_) return TransferFailure::kCancelled;
    if (request.over_cap) return TransferFailure::kTooLarge;
    switch (result) {
      case CURLE_COULDNT_RESOLVE_HOST:
        return TransferFailure::kHostNotResolved;
      case CURLE_COULDNT_RESOLVE_PROXY:
        return TransferFailure::kProxyNotResolved;
      case CURLE_COULDNT_CONNECT:
        // With a proxy, the only connection this end makes is the one to the proxy.
        return proxy ? TransferFailure::kProxyRefused : TransferFailure::kConnectionRefused;
      case CURLE_OPERATION_TIMEDOUT:
        if (limits_.deadline.count() > 0 && past_deadline) return TransferFailure::kDeadline;
        return connected ? TransferFailure::kIdleTimedOut : TransferFailure::kConnectTimedOut;
      case CURLE_URL_MALFORMAT:
      case CURLE_UNSUPPORTED_PROTOCOL:
        return proxy ? TransferFailure::kProxyFailed : TransferFailure::kOther;
      case CURLE_TOO_MANY_REDIRECTS:
        return TransferFailure::kTooManyRedirects;
      case CURLE_RECV_ERROR:
      case CURLE_SEND_ERROR:
        return os_error == ECONNRESET ? TransferFailure::kConnectionReset : TransferFailure::kBrokenOff;
      case CURLE_PARTIAL_FILE:
      case CURLE_GOT_NOTHING:
        return TransferFailure::kBrokenOff;
      default:
        return TransferFailure::kOther;
    }
  }

  InternetLimits limits_;
  std::map<InternetHandle, Object> objects_;
  InternetHandle next_handle_ = 1;
  std::atomic<bool> cancelled_{false};
  std::mutex running_mutex_;
  CURLM* running_ = nullptr;
};

}  // namespace

std::shared_ptr<Internet> make_internet(const InternetLimits& limits) {
  auto internet = std::make_shared<CurlInternet>(limits);
  if (TransferCancel* cancel = current_transfer_cancel()) cancel->attach(internet);
  return internet;
}

}  // namespace lexomir::platform
