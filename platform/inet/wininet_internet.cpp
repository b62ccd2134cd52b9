// The internet layer over WinINet, the system's own library, in the shape of the libcurl layer: a request
// runs its whole transfer inside send_request (the body read into memory within the limits), read_file then
// hands out the buffered body. Cancelling and the deadline close the running request's handle from another
// thread, which is how WinINet ends a blocking call. Cookies live in WinINet's own store, which keeps those
// with an expiry between runs.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/inet/internet.h"

namespace lexomir::platform {
namespace {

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

// Whether the header text has a line of this name.
bool has_header(std::string_view headers, std::string_view name) {
  while (!headers.empty()) {
    const std::size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    if (key.size() == name.size() && starts_with_nocase(key, name)) return true;
  }
  return false;
}

// What the library tells the transfer as it runs: where it was sent on, whether a connection stood.
struct Progress {
  std::vector<std::string> redirects;
  bool connected = false;
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* progress = reinterpret_cast<Progress*>(context);
  if (progress == nullptr) return;
  if (status == INTERNET_STATUS_CONNECTED_TO_SERVER) progress->connected = true;
  if (status == INTERNET_STATUS_REDIRECT && info != nullptr) {
    const char* url = static_cast<const char*>(info);
    progress->redirects.emplace_back(url, strnlen(url, length != 0 ? length : 8192));
  }
}

// What the layer keeps of a session, connection or request beside the library's handle.
struct HandleInfo {
  bool proxied = false;
  std::string host;  // the Host line's value
  std::string agent;
  std::uint32_t flags = 0;
  bool head = false;
};

struct Object {
  HINTERNET handle = nullptr;
  HandleInfo info;
  bool is_request = false;
  std::string body;
  std::size_t read_position = 0;
  std::string header_block;
  bool has_response = false;
  TransferOutcome outcome;
  std::unique_ptr<Progress> progress;
};

class WinInetInternet final : public Internet {
 public:
  explicit WinInetInternet(const InternetLimits& limits) : limits_(limits) {}

  ~WinInetInternet() override {
    std::lock_guard lock(mutex_);
    // Requests and connections before the sessions they belong to.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
      if (it->second.handle != nullptr) InternetCloseHandle(it->second.handle);
    }
  }

  InternetHandle open(const std::string& agent, std::uint32_t access_type, const std::string& proxy_list,
                      const std::string& proxy_bypass, std::uint32_t flags) override {
    if (cancelled_) return kNoHandle;
    HINTERNET session = InternetOpenA(agent.empty() ? nullptr : agent.c_str(), access_type,
                                      proxy_list.empty() ? nullptr : proxy_list.c_str(),
                                      proxy_bypass.empty() ? nullptr : proxy_bypass.c_str(), flags);
    if (session == nullptr) return kNoHandle;
    DWORD connect = static_cast<DWORD>(limits_.connect_timeout.count());
    DWORD idle = static_cast<DWORD>(limits_.idle_timeout.count());
    InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &idle, sizeof idle);
    InternetSetOptionA(session, INTERNET_OPTION_SEND_TIMEOUT, &idle, sizeof idle);
    InternetSetStatusCallbackA(session, on_status);
    HandleInfo info;
    info.proxied = access_type == kOpenProxy && !proxy_list.empty();
    info.agent = agent;
    return add(session, false, std::move(info));
  }

  InternetHandle connect(InternetHandle session, const std::string& host, int port, const std::string& user,
                         const std::string& password, std::uint32_t service, std::uint32_t flags,
                         std::uintptr_t) override {
    HINTERNET parent = handle_of(session);
    if (cancelled_ || parent == nullptr || host.empty() || port < 0 || port > 65535) return kNoHandle;
    HINTERNET connection = InternetConnectA(parent, host.c_str(), static_cast<INTERNET_PORT>(port),
                                            user.empty() ? nullptr : user.c_str(),
                                            password.empty() ? nullptr : password.c_str(), service, flags, 0);
    if (connection == nullptr) return kNoHandle;
    HandleInfo info = info_of(session);
    const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const bool default_port = port == 0 || port == ((flags & kFlagSecure) ? 443 : 80);
    info.host = default_port ? name : name + ":" + std::to_string(port);
    return add(connection, false, std::move(info));
  }

  InternetHandle open_request(InternetHandle connection, const std::string& method, const std::string& path,
                              const std::string& version, const std::string& referrer, std::uint32_t flags,
                              std::uintptr_t) override {
    HINTERNET parent = handle_of(connection);
    if (cancelled_ || parent == nullptr || method.empty()) return kNoHandle;
    auto progress = std::make_unique<Progress>();
    const char* no_types[] = {nullptr};
    HINTERNET request =
        HttpOpenRequestA(parent, method.c_str(), path.c_str(), version.empty() ? nullptr : version.c_str(),
                         referrer.empty() ? nullptr : referrer.c_str(), no_types, flags,
                         reinterpret_cast<DWORD_PTR>(progress.get()));
    if (request == nullptr) return kNoHandle;
    HandleInfo info = info_of(connection);
    info.flags = flags;
    info.head = method == "HEAD";
    const InternetHandle handle = add(request, true, std::move(info));
    std::lock_guard lock(mutex_);
    objects_[handle].progress = std::move(progress);
    return handle;
  }

  bool send_request(InternetHandle handle, std::string_view headers, std::string_view data) override {
    Object* object = find_request(handle);
    if (object == nullptr || cancelled_) return false;
    object->body.clear();
    object->read_position = 0;
    object->header_block.clear();
    object->has_response = false;
    object->outcome = {};
    object->progress->redirects.clear();
    object->progress->connected = false;
    run_transfer(*object, headers, data);
    return object->has_response;
  }

  TransferOutcome outcome(InternetHandle handle) const override {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? TransferOutcome{} : it->second.outcome;
  }

  bool read_file(InternetHandle handle, char* buffer, std::uint32_t size, std::uint32_t& read) override {
    read = 0;
    Object* object = find_request(handle);
    if (object == nullptr) return false;
    const std::size_t n = std::min<std::size_t>(size, object->body.size() - object->read_position);
    std::memcpy(buffer, object->body.data() + object->read_position, n);
    object->read_position += n;
    read = static_cast<std::uint32_t>(n);
    return true;
  }

  void read_rest(InternetHandle handle, std::string& out) override {
    Object* object = find_request(handle);
    if (object == nullptr || object->read_position >= object->body.size()) return;
    if (out.empty() && object->read_position == 0) {
      out = std::move(object->body);
    } else {
      out.append(object->body, object->read_position);
    }
    object->body.clear();
    object->read_position = 0;
  }

  bool query_info(InternetHandle handle, std::uint32_t level, char* buffer, std::uint32_t& length) override {
    Object* object = find_request(handle);
    if (object == nullptr || level != kQueryRawHeadersCrlf || !object->has_response) return false;
    const std::string& block = object->header_block;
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
    auto it = objects_.find(handle);
    if (it == objects_.end()) return false;
    if (it->second.handle != nullptr) {
      InternetCloseHandle(it->second.handle);
    }
    objects_.erase(it);
    return true;
  }

  bool set_cookie(const std::string& url, const std::string& name, const std::string& data) override {
    if (name.empty() || data.find_first_of("\t\r\n") != std::string::npos) return false;
    return InternetSetCookieA(url.c_str(), name.c_str(), data.c_str()) != FALSE;
  }

  void cancel() override {
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    stop_running_locked();
  }

 private:
  InternetHandle add(HINTERNET handle, bool is_request, HandleInfo info) {
    std::lock_guard lock(mutex_);
    const InternetHandle id = next_handle_++;
    Object& object = objects_[id];
    object.handle = handle;
    object.is_request = is_request;
    object.info = std::move(info);
    return id;
  }

  HandleInfo info_of(InternetHandle handle) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? HandleInfo{} : it->second.info;
  }

  HINTERNET handle_of(InternetHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.handle;
  }

  // Objects are only added and removed by the thread that runs the exchange, so the pointer stays good.
  Object* find_request(InternetHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() || !it->second.is_request ? nullptr : &it->second;
  }

  // Ends the running transfer: WinINet lets a blocking call go when its handle is closed from elsewhere.
  void stop_running_locked() {
    if (running_ == nullptr) return;
    for (auto& [id, object] : objects_) {
      if (object.handle == running_) object.handle = nullptr;
    }
    InternetCloseHandle(running_);
    running_ = nullptr;
  }

  void run_transfer(Object& object, std::string_view headers, std::string_view data) {
    TransferOutcome& outcome = object.outcome;
    if (has_control_byte(headers)) {
      outcome.failure = TransferFailure::kNotSent;
      outcome.detail = "a header line holds a control byte";
      return;
    }
    HINTERNET request = object.handle;
    outcome.through_proxy = object.info.proxied;
    {
      // A cancel that came before this point finds no running transfer to end: it is seen here instead.
      std::lock_guard lock(mutex_);
      if (cancelled_) {
        outcome.failure = TransferFailure::kCancelled;
        return;
      }
      running_ = request;
    }
    // The deadline for the whole transfer: a watch that closes the handle when it strikes.
    std::mutex watch_mutex;
    std::condition_variable watch_wake;
    bool done = false;
    std::atomic<bool> deadline_struck{false};
    std::thread watch;
    if (limits_.deadline.count() > 0) {
      watch = std::thread([&] {
        std::unique_lock wait_lock(watch_mutex);
        if (watch_wake.wait_for(wait_lock, limits_.deadline, [&] { return done; })) return;
        deadline_struck = true;
        std::lock_guard lock(mutex_);
        stop_running_locked();
      });
    }
    const auto finish_watch = [&] {
      if (!watch.joinable()) return;
      {
        std::lock_guard wait_lock(watch_mutex);
        done = true;
      }
      watch_wake.notify_all();
      watch.join();
    };

    add_own_lines(request, object.info, headers);
    DWORD error = 0;
    const BOOL sent = HttpSendRequestA(request, headers.empty() ? nullptr : headers.data(),
                                       static_cast<DWORD>(headers.size()), const_cast<char*>(data.data()),
                                       static_cast<DWORD>(data.size()));
    if (!sent) error = GetLastError();
    if (sent) {
      object.has_response = true;
      read_response(object, request, error);
    }
    finish_watch();
    {
      std::lock_guard lock(mutex_);
      if (running_ == request) running_ = nullptr;
    }
    outcome.redirects = object.progress->redirects;
    if (error != 0 || cancelled_ || deadline_struck) {
      outcome.failure = classify(error, object, deadline_struck);
      if (outcome.detail.empty()) outcome.detail = describe(error);
    }
  }

  // The lines the layer sends of its own (internet.h) where WinINet leaves them out: Wine sends neither for
  // an HTTP/1.0 request. Added only where the library and the caller's header text have none of the name.
  static void add_own_lines(HINTERNET request, const HandleInfo& own, std::string_view headers) {
    // Host and User-Agent first, as the library would send them, so that the lines below follow them and
    // the library, which sets both again when it sends, keeps them in place.
    std::string lines;
    if (!has_header(headers, "Host")) lines += "Host: " + own.host + "\r\n";
    if (!own.agent.empty() && !has_header(headers, "User-Agent"))
      lines += "User-Agent: " + own.agent + "\r\n";
    if (!has_header(headers, "Connection")) lines += "Connection: Keep-Alive\r\n";
    if ((own.flags & kFlagReload) && !has_header(headers, "Cache-Control"))
      lines += "Cache-Control: no-cache\r\n";
    if (!lines.empty())
      HttpAddRequestHeadersA(request, lines.c_str(), static_cast<DWORD>(lines.size()),
                             HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  }

  void read_response(Object& object, HINTERNET request, DWORD& error) {
    TransferOutcome& outcome = object.outcome;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
      outcome.status = static_cast<int>(status);
    DWORD length = 0;
    HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr);
    if (length != 0) {
      std::string block(length, '\0');
      if (HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &length, nullptr)) {
        block.resize(length);
        object.header_block = block;
      }
    }
    // Room for the body a response announces, never more than the cap or a few megabytes.
    DWORD announced = 0;
    size = sizeof announced;
    const bool length_known = HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                             &announced, &size, nullptr);
    if (length_known) {
      const std::uint64_t limit = limits_.max_body_bytes != 0 ? limits_.max_body_bytes : 8u << 20;
      object.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(announced, limit)));
    }
    char chunk[16384];
    for (;;) {
      DWORD got = 0;
      if (!InternetReadFile(request, chunk, sizeof chunk, &got)) {
        error = GetLastError();
        return;
      }
      if (got == 0) {
        // The library ends the body quietly when the connection closes early; a body shorter than the
        // response announced broke off, as the libcurl layer reports it.
        if (length_known && !object.info.head && outcome.bytes_received < announced)
          error = ERROR_INTERNET_CONNECTION_ABORTED;
        return;
      }
      outcome.bytes_received += got;
      if (limits_.max_body_bytes != 0 && object.body.size() + got > limits_.max_body_bytes) {
        // Keep what fits and stop reading.
        object.body.append(chunk, static_cast<std::size_t>(limits_.max_body_bytes - object.body.size()));
        outcome.failure = TransferFailure::kTooLarge;
        error = ERROR_INTERNET_OPERATION_CANCELLED;
        return;
      }
      object.body.append(chunk, got);
    }
  }

  TransferFailure classify(DWORD error, const Object& object, bool deadline_struck) const {
    const bool proxy = object.outcome.through_proxy;
    if (cancelled_) return TransferFailure::kCancelled;
    if (deadline_struck) return TransferFailure::kDeadline;
    if (object.outcome.failure == TransferFailure::kTooLarge) return TransferFailure::kTooLarge;
    switch (error) {
      case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return proxy ? TransferFailure::kProxyNotResolved : TransferFailure::kHostNotResolved;
      case ERROR_INTERNET_CANNOT_CONNECT:
        return proxy ? TransferFailure::kProxyRefused : TransferFailure::kConnectionRefused;
      case ERROR_INTERNET_TIMEOUT:
        return object.progress->connected ? TransferFailure::kIdleTimedOut
                                          : TransferFailure::kConnectTimedOut;
      case ERROR_INTERNET_INVALID_URL:
      case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return proxy ? TransferFailure::kProxyFailed : TransferFailure::kOther;
      case ERROR_HTTP_REDIRECT_FAILED:
      case ERROR_INTERNET_REDIRECT_SCHEME_CHANGE:
        return TransferFailure::kTooManyRedirects;
      case ERROR_INTERNET_CONNECTION_ABORTED:
      case ERROR_INTERNET_CONNECTION_RESET:
      case ERROR_HTTP_INVALID_SERVER_RESPONSE:
        return proxy && !object.has_response ? TransferFailure::kProxyFailed : TransferFailure::kBrokenOff;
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
  std::map<InternetHandle, Object> objects_;
  InternetHandle next_handle_ = 1;
  std::atomic<bool> cancelled_{false};
  HINTERNET running_ = nullptr;
};

}  // namespace

std::shared_ptr<Internet> make_internet(const InternetLimits& limits) {
  return std::make_shared<WinInetInternet>(limits);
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
