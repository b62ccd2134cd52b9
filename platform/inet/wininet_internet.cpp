// The internet layer over WinINet, the system's own library, in the shape of the libcurl layer: a request
// runs its whole transfer inside send_request (the body read into memory within the limits), read_file then
// hands out the buffered body.
//
// Every limit is kept here, not by the library: Wine ignores WinINet's receive time-out and does not end a
// blocking call when its handle is closed from elsewhere. So the library's blocking calls run on a worker,
// and the caller waits for it with its own deadline, idle and connect limits and cancel; a worker it gives
// up finishes alone and closes its handles itself, so that no handle is ever closed under a call that still
// uses it. Redirects are followed here too, counted with libcurl's limit, and cookies come from the
// process's own store (cookie_jar.h) rather than WinINet's.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/inet/cookie_jar.h"
#include "platform/inet/internet.h"
#include "platform/inet/transfer_cancel.h"
#include "platform/threads/worker_thread.h"

namespace lexomir::platform {
namespace {

// libcurl's CURLOPT_MAXREDIRS on Linux: the 21st redirect in a row ends the transfer.
constexpr std::size_t kMostRedirects = 20;

using Clock = std::chrono::steady_clock;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// A bare CR or another control byte inside a line would let a page's text write header lines of its own.
bool has_control_byte(std::string_view headers) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const auto byte = static_cast<unsigned char>(headers[i]);
    if (byte == '\r' && i + 1 < headers.size() && headers[i + 1] == '\n') {
      ++i;
      continue;
    }
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F || byte == '\r') return true;
  }
  return false;
}

std::string_view header_name(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view key = line.substr(0, colon);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  return key;
}

bool is_name(std::string_view key, std::string_view name) {
  return key.size() == name.size() && starts_with_nocase(key, name);
}

// Whether the header text has a line of this name.
bool has_header(std::string_view headers, std::string_view name) {
  while (!headers.empty()) {
    const std::size_t end = headers.find('\n');
    const std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
    if (is_name(header_name(line), name)) return true;
  }
  return false;
}

// The header text without the lines of these names.
std::string without_lines(std::string_view headers, std::initializer_list<std::string_view> names) {
  std::string out;
  while (!headers.empty()) {
    const std::size_t end = headers.find('\n');
    const std::string_view line = headers.substr(0, end == std::string_view::npos ? end : end + 1);
    headers.remove_prefix(line.size());
    const std::string_view key = header_name(line);
    if (std::none_of(names.begin(), names.end(), [&](std::string_view name) { return is_name(key, name); }))
      out += line;
  }
  return out;
}

// The value of the first header line of this name in a response's header block.
std::optional<std::string> header_value(std::string_view block, std::string_view name) {
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!is_name(header_name(line), name)) continue;
    std::string_view value = line.substr(line.find(':') + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return std::string(value);
  }
  return std::nullopt;
}

std::string base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

std::string percent_decoded(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A proxy list ("http=HOST:PORT", entries apart by blanks or semicolons) with any USER:PASSWORD@ taken out,
// since WinINet reads none there; the credentials go with each request as libcurl sends them, in a Basic
// Proxy-Authorization line from the first request on.
struct ProxyList {
  std::string list;
  std::string authorization;  // the line's value, empty without credentials
};

ProxyList split_credentials(const std::string& list) {
  ProxyList out;
  std::size_t pos = 0;
  while (pos < list.size()) {
    const std::size_t end = std::min(list.find_first_of(" ;", pos), list.size());
    std::string entry = list.substr(pos, end - pos);
    const std::string separator = end < list.size() ? list.substr(end, 1) : "";
    pos = end + 1;
    const std::size_t eq = entry.find('=');
    const std::size_t scheme = entry.find("://");
    const std::size_t host_from = scheme != std::string::npos ? scheme + 3
                                  : eq != std::string::npos   ? eq + 1
                                                              : 0;
    const std::size_t at = entry.rfind('@');
    if (at != std::string::npos && at >= host_from) {
      const std::string login = entry.substr(host_from, at - host_from);
      const std::size_t colon = login.find(':');
      const std::string user = percent_decoded(login.substr(0, colon));
      const std::string password = colon == std::string::npos ? "" : percent_decoded(login.substr(colon + 1));
      if (out.authorization.empty()) out.authorization = "Basic " + base64(user + ":" + password);
      entry.erase(host_from, at + 1 - host_from);
    }
    out.list += entry + separator;
  }
  return out;
}

// The path as it goes into a request line: cut before any fragment, blanks, controls and bytes above 0x7E
// escaped, as libcurl sends a redirect's target.
std::string escaped_path(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (path.empty() || path.front() != '/') out += '/';
  for (char c : path.substr(0, path.find('#'))) {
    const auto byte = static_cast<unsigned char>(c);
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

// Where a request goes: one hop of a transfer.
struct Target {
  bool secure = false;
  std::string host;
  int port = 0;
  std::string path;

  bool same_server(const Target& other) const {
    return secure == other.secure && port == other.port && host == other.host;
  }
  std::string origin() const {
    const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return std::string(secure ? "https://" : "http://") + name + ":" + std::to_string(port);
  }
};

// A redirect's Location read against the URL it came from; the scheme as written, for the caller to judge.
std::optional<Target> resolve(const Target& from, std::string location, std::string& scheme) {
  while (!location.empty() && (location.back() == ' ' || location.back() == '\t')) location.pop_back();
  location = location.substr(0, location.find('#'));
  const std::size_t colon = location.find(':');
  const std::size_t slash = location.find('/');
  if (colon != std::string::npos && colon > 0 && (slash == std::string::npos || colon < slash)) {
    scheme = location.substr(0, colon);
    for (char& c : scheme) c = lower(c);
    if (scheme != "http" && scheme != "https") return Target{};
    const std::optional<UrlParts> parts = crack_url(location);
    if (!parts) return std::nullopt;
    return Target{scheme == "https", parts->host, parts->port, escaped_path(parts->path_and_query)};
  }
  scheme = from.secure ? "https" : "http";
  if (location.rfind("//", 0) == 0) {
    const std::optional<UrlParts> parts = crack_url(scheme + ":" + location);
    if (!parts) return std::nullopt;
    return Target{from.secure, parts->host, parts->port, escaped_path(parts->path_and_query)};
  }
  Target to = from;
  if (!location.empty() && location.front() == '/') {
    to.path = escaped_path(location);
  } else if (!location.empty() && location.front() == '?') {
    to.path = from.path.substr(0, from.path.find('?')) + escaped_path(location).substr(1);
  } else {
    const std::string base = from.path.substr(0, from.path.find('?'));
    to.path = base.substr(0, base.rfind('/') + 1) + escaped_path(location).substr(1);
  }
  return to;
}

// What the library tells the transfer as it runs: whether a connection stands, when bytes last moved.
struct Progress {
  std::atomic<bool> connected{false};
  std::atomic<std::int64_t> last_activity_ms{0};

  void touch() {
    last_activity_ms.store(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
  }
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  auto* progress = reinterpret_cast<Progress*>(context);
  if (progress == nullptr) return;
  switch (status) {
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
    case INTERNET_STATUS_REQUEST_SENT:
    case INTERNET_STATUS_RESPONSE_RECEIVED:
      progress->connected = true;
      progress->touch();
      break;
    default:
      break;
  }
}

// A library handle and what must outlive it: closed when the last holder lets go, the layer or a worker,
// never while a call on it runs; before its parent, which it holds.
struct Owned {
  HINTERNET handle = nullptr;
  std::shared_ptr<Owned> parent;
  std::unique_ptr<Progress> progress;  // the status callback's context, until the handle is closed

  Owned(HINTERNET h, std::shared_ptr<Owned> p, std::unique_ptr<Progress> pr = nullptr)
      : handle(h), parent(std::move(p)), progress(std::move(pr)) {}
  ~Owned() {
    if (handle != nullptr) InternetCloseHandle(handle);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
};

// Requests whose body was left unread (past the cap, or given up midway). Closing one makes Wine's WinINet
// read the rest of the body first, to keep the connection for another request, which for a page of
// hundreds of megabytes is the whole download the cap is there to spare. So the last few stay open unread,
// which leaves the server waiting, and an older one is closed on a worker of its own, never on the caller's
// time. They last until the program ends.
void park(std::shared_ptr<Owned> request) {
  constexpr std::size_t kMostParked = 4;
  static auto* parked = new std::pair<std::mutex, std::deque<std::shared_ptr<Owned>>>;
  std::shared_ptr<Owned> oldest;
  {
    std::lock_guard lock(parked->first);
    parked->second.push_back(std::move(request));
    if (parked->second.size() > kMostParked) {
      oldest = std::move(parked->second.front());
      parked->second.pop_front();
    }
  }
  if (oldest) WorkerThread::start([oldest = std::move(oldest)]() mutable { oldest.reset(); }).abandon();
}

// One request's round trip on a worker: what the caller waits for, and all the worker writes. A caller that
// gives up marks it abandoned and takes what has come so far; the worker stops at its next chance.
struct Hop {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool abandoned = false;
  std::shared_ptr<Owned> request;
  Progress* progress = nullptr;
  std::string headers;  // as sent
  std::string data;
  bool following = false;  // a redirect's body is left unread, as libcurl leaves it when it follows
  bool head = false;
  std::uint64_t max_body_bytes = 0;

  bool answered = false;
  DWORD error = 0;
  int status = 0;
  std::string header_block;
  std::string body;
  std::uint64_t bytes_received = 0;
  bool over_cap = false;
  bool unfinished = false;  // the body was not read to its end
};

// Lets go of the hop's request; the caller holds the hop's lock.
void release_request(Hop& hop) {
  if (hop.unfinished && hop.request) park(std::move(hop.request));
  hop.request.reset();
}

bool follows(int status) { return status >= 300 && status < 400 && status != 304; }

void finish(Hop& hop) {
  {
    std::lock_guard lock(hop.mutex);
    hop.done = true;
  }
  hop.changed.notify_all();
}

std::string raw_headers(HINTERNET request) {
  DWORD length = 0;
  HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr);
  if (length == 0) return {};
  std::string block(length, '\0');
  if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &length, nullptr)) return {};
  block.resize(length);
  return block;
}

// The worker's part: send, take the response's head, read the body within the cap. Data is read as it
// becomes available, so that a page that trickles counts every byte that came, and a cap or a caller that
// gave up stops the reading at once.
void run_hop(const std::shared_ptr<Hop>& shared) {
  Hop& hop = *shared;
  const HINTERNET request = hop.request->handle;
  hop.progress->touch();
  const BOOL sent = HttpSendRequestA(
      request, hop.headers.empty() ? nullptr : hop.headers.data(), static_cast<DWORD>(hop.headers.size()),
      hop.data.empty() ? nullptr : hop.data.data(), static_cast<DWORD>(hop.data.size()));
  if (!sent) {
    const DWORD error = GetLastError();
    std::lock_guard lock(hop.mutex);
    hop.error = error;
  } else {
    DWORD status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    std::string block = raw_headers(request);
    DWORD announced = 0;
    size = sizeof announced;
    const bool length_known = HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                             &announced, &size, nullptr) != FALSE;
    bool read_body = !(hop.following && follows(static_cast<int>(status)) && header_value(block, "Location"));
    {
      std::lock_guard lock(hop.mutex);
      hop.answered = true;
      hop.status = static_cast<int>(status);
      hop.header_block = std::move(block);
      if (read_body && length_known) {
        // Room for the body a response announces, never more than the cap or a few megabytes.
        const std::uint64_t limit = hop.max_body_bytes != 0 ? hop.max_body_bytes : 8u << 20;
        hop.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(announced, limit)));
      }
      read_body = read_body && !hop.abandoned;
      hop.unfinished = read_body || (hop.abandoned && !hop.head);
    }
    hop.progress->touch();
    std::vector<char> chunk(16384);
    while (read_body) {
      DWORD available = 0;
      DWORD error = 0;
      DWORD got = 0;
      if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
        error = GetLastError();
      } else if (available != 0) {
        const DWORD want = std::min<DWORD>(available, static_cast<DWORD>(chunk.size()));
        if (!InternetReadFile(request, chunk.data(), want, &got)) error = GetLastError();
      }
      hop.progress->touch();
      std::lock_guard lock(hop.mutex);
      if (hop.abandoned) break;
      if (error != 0) {
        hop.error = error;
        hop.unfinished = false;  // the library dropped the connection
        break;
      }
      if (got == 0) {
        hop.unfinished = false;
        // The library ends the body quietly when the connection closes early; a body shorter than the
        // response announced broke off, as the libcurl layer reports it.
        if (length_known && !hop.head && hop.bytes_received < announced)
          hop.error = ERROR_INTERNET_CONNECTION_ABORTED;
        break;
      }
      hop.bytes_received += got;
      if (hop.max_body_bytes != 0 && hop.body.size() + got > hop.max_body_bytes) {
        // Keep what fits and stop reading.
        hop.body.append(chunk.data(), static_cast<std::size_t>(hop.max_body_bytes - hop.body.size()));
        hop.over_cap = true;
        break;
      }
      hop.body.append(chunk.data(), got);
      hop.changed.notify_all();
    }
  }
  finish(hop);
  // The handle goes with the last holder: here, when the caller has given the hop up.
  std::lock_guard lock(hop.mutex);
  if (hop.abandoned) release_request(hop);
}

struct Session {
  std::shared_ptr<Owned> owned;
  std::string agent;
  bool proxied = false;
  std::string proxy_authorization;
};

struct Connection {
  std::shared_ptr<Owned> owned;
  InternetHandle session = kNoHandle;
  Target target;
  std::string user;
  std::string password;
};

struct Request {
  InternetHandle connection = kNoHandle;
  std::string method;
  std::string path;
  std::string version;
  std::string referrer;
  std::uint32_t flags = 0;
  std::string body;
  std::size_t read_position = 0;
  std::string header_block;
  bool has_response = false;
  TransferOutcome outcome;
};

// How a hop ended when the caller stopped waiting before it did.
enum class GaveUp { kNo, kCancelled, kDeadline, kIdle, kConnect };

class WinInetInternet final : public Internet {
 public:
  explicit WinInetInternet(const InternetLimits& limits) : limits_(limits) {}

  InternetHandle open(const std::string& agent, std::uint32_t access_type, const std::string& proxy_list,
                      const std::string& proxy_bypass, std::uint32_t flags) override {
    if (cancelled_) return kNoHandle;
    const ProxyList proxies = split_credentials(proxy_list);
    HINTERNET session = InternetOpenA(agent.empty() ? nullptr : agent.c_str(), access_type,
                                      proxies.list.empty() ? nullptr : proxies.list.c_str(),
                                      proxy_bypass.empty() ? nullptr : proxy_bypass.c_str(), flags);
    if (session == nullptr) return kNoHandle;
    // The library's own limits, for a worker given up on a system that keeps them: it ends sooner.
    DWORD connect = static_cast<DWORD>(limits_.connect_timeout.count());
    DWORD idle = static_cast<DWORD>(std::max(limits_.idle_timeout, limits_.deadline).count());
    InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &idle, sizeof idle);
    InternetSetOptionA(session, INTERNET_OPTION_SEND_TIMEOUT, &idle, sizeof idle);
    InternetSetStatusCallbackA(session, on_status);
    Session s;
    s.owned = std::make_shared<Owned>(session, nullptr);
    s.agent = agent;
    s.proxied = access_type == kOpenProxy && !proxies.list.empty();
    if (s.proxied) s.proxy_authorization = proxies.authorization;
    std::lock_guard lock(mutex_);
    const InternetHandle id = next_handle_++;
    sessions_[id] = std::move(s);
    return id;
  }

  InternetHandle connect(InternetHandle session, const std::string& host, int port, const std::string& user,
                         const std::string& password, std::uint32_t service, std::uint32_t flags,
                         std::uintptr_t) override {
    if (cancelled_ || host.empty() || port < 0 || port > 65535 || service != kServiceHttp) return kNoHandle;
    std::lock_guard lock(mutex_);
    const auto s = sessions_.find(session);
    if (s == sessions_.end()) return kNoHandle;
    Connection c;
    c.session = session;
    c.target.secure = (flags & kFlagSecure) != 0;
    c.target.host = host;
    c.target.port = port != 0 ? port : (c.target.secure ? 443 : 80);
    c.user = user;
    c.password = password;
    c.owned = open_connection(s->second, c.target, user, password);
    if (!c.owned) return kNoHandle;
    const InternetHandle id = next_handle_++;
    connections_[id] = std::move(c);
    return id;
  }

  InternetHandle open_request(InternetHandle connection, const std::string& method, const std::string& path,
                              const std::string& version, const std::string& referrer, std::uint32_t flags,
                              std::uintptr_t) override {
    if (cancelled_ || method.empty()) return kNoHandle;
    std::lock_guard lock(mutex_);
    if (connections_.count(connection) == 0) return kNoHandle;
    Request r;
    r.connection = connection;
    r.method = method;
    r.path = path;
    r.version = version;
    r.referrer = referrer;
    r.flags = flags;
    const InternetHandle id = next_handle_++;
    requests_[id] = std::move(r);
    return id;
  }

  bool send_request(InternetHandle handle, std::string_view headers, std::string_view data) override {
    Request* request = find_request(handle);
    if (request == nullptr || cancelled_) return false;
    request->body.clear();
    request->read_position = 0;
    request->header_block.clear();
    request->has_response = false;
    request->outcome = {};
    run_transfer(*request, headers, data);
    return request->has_response;
  }

  TransferOutcome outcome(InternetHandle handle) const override {
    std::lock_guard lock(mutex_);
    const auto it = requests_.find(handle);
    return it == requests_.end() ? TransferOutcome{} : it->second.outcome;
  }

  bool read_file(InternetHandle handle, char* buffer, std::uint32_t size, std::uint32_t& read) override {
    read = 0;
    Request* request = find_request(handle);
    if (request == nullptr) return false;
    const std::size_t n = std::min<std::size_t>(size, request->body.size() - request->read_position);
    std::memcpy(buffer, request->body.data() + request->read_position, n);
    request->read_position += n;
    read = static_cast<std::uint32_t>(n);
    return true;
  }

  void read_rest(InternetHandle handle, std::string& out) override {
    Request* request = find_request(handle);
    if (request == nullptr || request->read_position >= request->body.size()) return;
    if (out.empty() && request->read_position == 0) {
      out = std::move(request->body);
    } else {
      out.append(request->body, request->read_position);
    }
    request->body.clear();
    request->read_position = 0;
  }

  bool query_info(InternetHandle handle, std::uint32_t level, char* buffer, std::uint32_t& length) override {
    Request* request = find_request(handle);
    if (request == nullptr || level != kQueryRawHeadersCrlf || !request->has_response) return false;
    const std::string& block = request->header_block;
    if (block.size() + 1 > length) {
      length = static_cast<std::uint32_t>(block.size() + 1);
      return false;
    }
    std::memcpy(buffer, block.c_str(), block.size() + 1);
    length = static_cast<std::uint32_t>(block.size());
    return true;
  }

  bool close_handle(InternetHandle handle) override {
    std::lock_guard lock(mutex_);
    return requests_.erase(handle) + connections_.erase(handle) + sessions_.erase(handle) == 1;
  }

  bool set_cookie(const std::string& url, const std::string& name, const std::string& data) override {
    std::string_view host(url);
    for (std::string_view scheme : {"http://", "https://"}) {
      if (starts_with_nocase(host, scheme)) host.remove_prefix(scheme.size());
    }
    host = host.substr(0, host.find_first_of("/:"));
    const std::optional<std::string> line = netscape_cookie_line(std::string(host), name, data);
    return line && add_cookie_line(*line);
  }

  void cancel() override {
    std::shared_ptr<Hop> running;
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
      running = running_;
    }
    if (running) {
      std::lock_guard lock(running->mutex);
      running->changed.notify_all();
    }
  }

 private:
  Request* find_request(InternetHandle handle) {
    std::lock_guard lock(mutex_);
    const auto it = requests_.find(handle);
    return it == requests_.end() ? nullptr : &it->second;
  }

  std::shared_ptr<Owned> open_connection(const Session& session, const Target& target,
                                         const std::string& user, const std::string& password) {
    HINTERNET connection =
        InternetConnectA(session.owned->handle, target.host.c_str(), static_cast<INTERNET_PORT>(target.port),
                         user.empty() ? nullptr : user.c_str(), password.empty() ? nullptr : password.c_str(),
                         INTERNET_SERVICE_HTTP, 0, 0);
    if (connection == nullptr) return nullptr;
    return std::make_shared<Owned>(connection, session.owned);
  }

  // The lines the layer sends of its own (internet.h), where neither the caller's header text nor the
  // library has one of the name: Wine sends neither Host nor User-Agent for an HTTP/1.0 request.
  static std::string own_lines(const Session& session, const Target& target, std::uint32_t flags,
                               std::string_view headers) {
    std::string lines;
    if (!has_header(headers, "Host")) {
      const std::string name =
          target.host.find(':') != std::string::npos ? "[" + target.host + "]" : target.host;
      const bool default_port = target.port == (target.secure ? 443 : 80);
      lines += "Host: " + (default_port ? name : name + ":" + std::to_string(target.port)) + "\r\n";
    }
    if (!session.agent.empty() && !has_header(headers, "User-Agent"))
      lines += "User-Agent: " + session.agent + "\r\n";
    if ((flags & kFlagNoCookies) == 0 && !has_header(headers, "Cookie")) {
      const std::string cookies = cookie_line_value(stored_cookies(), target.host, target.path,
                                                    target.secure || loopback_host(target.host));
      if (!cookies.empty()) lines += "Cookie: " + cookies + "\r\n";
    }
    if (!has_header(headers, "Connection")) lines += "Connection: Keep-Alive\r\n";
    if ((flags & kFlagReload) && !has_header(headers, "Cache-Control"))
      lines += "Cache-Control: no-cache\r\n";
    if (!session.proxy_authorization.empty() && !target.secure && !has_header(headers, "Proxy-Authorization"))
      lines += "Proxy-Authorization: " + session.proxy_authorization + "\r\n";
    return lines;
  }

  void run_transfer(Request& request, std::string_view caller_headers, std::string_view data) {
    TransferOutcome& outcome = request.outcome;
    Session session;
    Connection first;
    {
      std::lock_guard lock(mutex_);
      const auto c = connections_.find(request.connection);
      const auto s = c == connections_.end() ? sessions_.end() : sessions_.find(c->second.session);
      if (s == sessions_.end()) {
        outcome.failure = TransferFailure::kNotSent;
        outcome.detail = "the connection or session was closed";
        return;
      }
      first = c->second;
      session = s->second;
    }
    outcome.through_proxy = session.proxied;
    if (has_control_byte(caller_headers)) {
      outcome.failure = TransferFailure::kNotSent;
      outcome.detail = "a header line holds a control byte";
      return;
    }
    const bool following = (request.flags & kFlagNoAutoRedirect) == 0;
    const auto started = Clock::now();
    Target target = first.target;
    target.path = request.path;
    std::shared_ptr<Owned> connection = first.owned;
    std::string method = request.method;
    std::string body(data);
    std::string headers(caller_headers);

    for (;;) {
      std::string scheme;
      const std::shared_ptr<Hop> hop =
          start_hop(session, connection, request, method, target, headers, body, following);
      if (!hop) {
        outcome.failure = TransferFailure::kOther;
        outcome.detail = "the request could not be opened";
        return;
      }
      const GaveUp gave_up = wait_for(*hop, started);
      std::unique_lock lock(hop->mutex);
      // Read now: the status callback's record goes with the request handle.
      const bool connected = hop->progress->connected;
      request.has_response = hop->answered;
      outcome.status = hop->status;
      request.header_block = hop->header_block;
      if ((request.flags & kFlagNoCookies) == 0 && hop->answered) {
        for (const std::string& line : cookies_of_response(hop->header_block, target.host, target.path))
          add_cookie_line(line);
        keep_cookie_limits_if_added();
      }
      if (gave_up != GaveUp::kNo) {
        hop->abandoned = true;
        if (hop->done) release_request(*hop);
        request.body = hop->body;
        outcome.bytes_received = hop->bytes_received;
        lock.unlock();
        give_up(outcome, gave_up);
        return;
      }
      const std::optional<std::string> location =
          hop->answered ? header_value(hop->header_block, "Location") : std::nullopt;
      if (!(following && hop->error == 0 && follows(hop->status) && location)) {
        release_request(*hop);
        request.body = std::move(hop->body);
        outcome.bytes_received = hop->bytes_received;
        if (hop->over_cap) {
          outcome.failure = TransferFailure::kTooLarge;
          outcome.detail = "the body passed " + std::to_string(limits_.max_body_bytes) + " bytes";
        } else if (hop->error != 0) {
          outcome.failure = classify(hop->error, session.proxied, hop->answered, connected);
          outcome.detail = describe(hop->error);
        }
        return;
      }
      lock.unlock();
      outcome.redirects.push_back(*location);
      if (outcome.redirects.size() > kMostRedirects) {
        outcome.failure = TransferFailure::kTooManyRedirects;
        outcome.detail = "Maximum (" + std::to_string(kMostRedirects) + ") redirects followed";
        return;
      }
      const std::optional<Target> next = resolve(target, *location, scheme);
      const bool allowed = scheme == "https" ? target.secure || (request.flags & kFlagIgnoreRedirectToHttps)
                                             : scheme == "http" && !target.secure;
      if (!next || !allowed) {
        outcome.failure = session.proxied ? TransferFailure::kProxyFailed : TransferFailure::kOther;
        outcome.detail = next ? "Protocol \"" + scheme + "\" disabled (in redirect)"
                              : "the redirect's target cannot be read";
        return;
      }
      // As browsers do: the answer to a form is fetched, not sent again, unless the server says to (307,
      // 308).
      if ((hop->status == 303 && method != "HEAD") ||
          ((hop->status == 301 || hop->status == 302) && method == "POST")) {
        method = "GET";
        body.clear();
        headers = without_lines(headers, {"Content-Length", "Content-Type"});
      }
      if (!next->same_server(first.target))
        headers = without_lines(headers, {"Authorization", "Cookie", "Host"});
      if (!next->same_server(target)) {
        const bool home = next->same_server(first.target);
        connection = open_connection(session, *next, home ? first.user : "", home ? first.password : "");
        if (!connection) {
          outcome.failure = TransferFailure::kOther;
          outcome.detail = "the redirect's target cannot be opened";
          return;
        }
      }
      target = *next;
    }
  }

  // Opens the request for one hop and hands it to a worker; nothing when either cannot be made.
  std::shared_ptr<Hop> start_hop(const Session& session, const std::shared_ptr<Owned>& connection,
                                 const Request& request, const std::string& method, const Target& target,
                                 const std::string& headers, const std::string& body, bool following) {
    auto progress = std::make_unique<Progress>();
    // Redirects and cookies are this layer's; the library's stay off.
    DWORD flags = request.flags | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES;
    flags &= ~static_cast<DWORD>(INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_SECURE);
    if (target.secure) flags |= INTERNET_FLAG_SECURE;
    const char* no_types[] = {nullptr};
    HINTERNET handle = HttpOpenRequestA(connection->handle, method.c_str(), target.path.c_str(),
                                        request.version.empty() ? nullptr : request.version.c_str(),
                                        request.referrer.empty() ? nullptr : request.referrer.c_str(),
                                        no_types, flags, reinterpret_cast<DWORD_PTR>(progress.get()));
    if (handle == nullptr) return nullptr;
    auto hop = std::make_shared<Hop>();
    hop->progress = progress.get();
    hop->request = std::make_shared<Owned>(handle, connection, std::move(progress));
    const std::string own = own_lines(session, target, request.flags, headers);
    if (!own.empty())
      HttpAddRequestHeadersA(handle, own.c_str(), static_cast<DWORD>(own.size()),
                             HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    hop->headers = headers;
    hop->data = body;
    hop->head = method == "HEAD";
    hop->max_body_bytes = limits_.max_body_bytes;
    hop->following = following;
    WorkerThread worker = WorkerThread::start([hop] { run_hop(hop); });
    if (!worker.started()) return nullptr;
    worker.abandon();
    std::lock_guard lock(mutex_);
    running_ = hop;
    return hop;
  }

  // Waits for the hop to end, or for a limit or a cancel to end the wait first.
  GaveUp wait_for(Hop& hop, Clock::time_point started) {
    const auto hop_started = Clock::now();
    const bool has_deadline = limits_.deadline.count() > 0;
    const auto deadline_at = started + limits_.deadline;
    // The idle limit never ends a transfer before a deadline its caller chose, as on Linux.
    const auto idle = std::max(limits_.idle_timeout, limits_.deadline);
    GaveUp gave_up = GaveUp::kNo;
    std::unique_lock lock(hop.mutex);
    while (!hop.done) {
      if (cancelled_) {
        gave_up = GaveUp::kCancelled;
        break;
      }
      const auto now = Clock::now();
      if (has_deadline && now >= deadline_at) {
        gave_up = GaveUp::kDeadline;
        break;
      }
      const auto last = Clock::time_point(std::chrono::milliseconds(hop.progress->last_activity_ms.load()));
      const bool connected = hop.progress->connected;
      if (!connected && now - hop_started >= limits_.connect_timeout) {
        gave_up = GaveUp::kConnect;
        break;
      }
      if (connected && now - last >= idle) {
        gave_up = GaveUp::kIdle;
        break;
      }
      auto wake = std::min(now + std::chrono::milliseconds(250),
                           connected ? last + idle : hop_started + limits_.connect_timeout);
      if (has_deadline) wake = std::min(wake, deadline_at);
      hop.changed.wait_until(lock, wake);
    }
    lock.unlock();
    std::lock_guard layer(mutex_);
    running_.reset();
    return gave_up;
  }

  void give_up(TransferOutcome& outcome, GaveUp why) const {
    switch (why) {
      case GaveUp::kCancelled:
        outcome.failure = TransferFailure::kCancelled;
        outcome.detail = "Operation was aborted by an application callback";
        break;
      case GaveUp::kDeadline:
        outcome.failure = TransferFailure::kDeadline;
        outcome.detail = "no answer within " + std::to_string(limits_.deadline.count()) + " ms";
        break;
      case GaveUp::kIdle:
        outcome.failure = TransferFailure::kIdleTimedOut;
        outcome.detail = "nothing arrived for " +
                         std::to_string(std::max(limits_.idle_timeout, limits_.deadline).count()) + " ms";
        break;
      case GaveUp::kConnect:
        outcome.failure = TransferFailure::kConnectTimedOut;
        outcome.detail = "no connection within " + std::to_string(limits_.connect_timeout.count()) + " ms";
        break;
      case GaveUp::kNo:
        break;
    }
  }

  static TransferFailure classify(DWORD error, bool proxy, bool answered, bool connected) {
    switch (error) {
      case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return proxy ? TransferFailure::kProxyNotResolved : TransferFailure::kHostNotResolved;
      case ERROR_INTERNET_CANNOT_CONNECT:
        return proxy ? TransferFailure::kProxyRefused : TransferFailure::kConnectionRefused;
      case ERROR_INTERNET_TIMEOUT:
        return connected ? TransferFailure::kIdleTimedOut : TransferFailure::kConnectTimedOut;
      case ERROR_INTERNET_INVALID_URL:
      case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return proxy ? TransferFailure::kProxyFailed : TransferFailure::kOther;
      case ERROR_INTERNET_CONNECTION_ABORTED:
      case ERROR_INTERNET_CONNECTION_RESET:
      case ERROR_HTTP_INVALID_SERVER_RESPONSE:
        return proxy && !answered ? TransferFailure::kProxyFailed : TransferFailure::kBrokenOff;
      default:
        return TransferFailure::kOther;
    }
  }

  static std::string describe(DWORD error) {
    if (error == 0) return {};
    char text[512] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                       GetModuleHandleA("wininet.dll"), error, 0, text, sizeof text, nullptr);
    std::string words(text, length);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
      words.pop_back();
    return words.empty() ? "WinINet error " + std::to_string(error) : words;
  }

  InternetLimits limits_;
  mutable std::mutex mutex_;
  std::map<InternetHandle, Session> sessions_;
  std::map<InternetHandle, Connection> connections_;
  std::map<InternetHandle, Request> requests_;
  InternetHandle next_handle_ = 1;
  std::atomic<bool> cancelled_{false};
  std::shared_ptr<Hop> running_;
};

}  // namespace

std::shared_ptr<Internet> make_internet(const InternetLimits& limits) {
  auto internet = std::make_shared<WinInetInternet>(limits);
  if (TransferCancel* cancel = current_transfer_cancel()) cancel->attach(internet);
  return internet;
}

std::optional<UrlParts> crack_url(const std::string& url) {
  char scheme[32] = {}, host[1024] = {}, user[1024] = {}, password[1024] = {}, path[8192] = {},
       extra[8192] = {};
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszScheme = scheme;
  parts.dwSchemeLength = sizeof scheme;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUserName = user;
  parts.dwUserNameLength = sizeof user;
  parts.lpszPassword = password;
  parts.dwPasswordLength = sizeof password;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = sizeof extra;
  if (!InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) || host[0] == '\0')
    return std::nullopt;
  UrlParts out;
  out.scheme = scheme;
  for (char& c : out.scheme) c = lower(c);
  out.host = host;
  if (out.host.size() > 2 && out.host.front() == '[') out.host = out.host.substr(1, out.host.size() - 2);
  out.port = parts.nPort;
  out.user = user;
  out.password = password;
  out.path_and_query = path[0] != '\0' ? path : "/";
  // The fragment is the browser's, not the server's.
  std::string query = extra;
  out.path_and_query += query.substr(0, query.find('#'));
  return out;
}

}  // namespace lexomir::platform
