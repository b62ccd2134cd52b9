#pragma once
// What happened to one transfer, reported beside its result so that a failure never looks like an empty
// page. The result itself (the body) stays whatever the caller's rules make of it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexomir::platform {

enum class TransferFailure {
  kNone,
  kNotSent,  // the caller refused the request before anything went out
  kHostNotResolved,
  kConnectionRefused,
  kConnectTimedOut,
  kIdleTimedOut,  // nothing arrived for the idle limit
  kDeadline,      // the whole transfer took longer than it may
  kTooLarge,      // the body passed the byte cap; reading stopped there
  kProxyNotResolved,
  kProxyRefused,
  kProxyFailed,      // the proxy text cannot be used, or the proxy broke the exchange off
  kBrokenOff,        // the connection closed before the response was complete
  kConnectionReset,  // the other end reset the connection before the response was complete
  kTooManyRedirects,
  kCancelled,
  kOther,
};

struct TransferOutcome {
  TransferFailure failure = TransferFailure::kNone;
  std::string detail;                  // the library's own words for a failure, for the curious
  int status = 0;                      // the last response's HTTP status; 0 when no response came
  std::vector<std::string> redirects;  // the Location of every redirect that was followed, in order
  std::uint64_t bytes_received = 0;    // body bytes, also those past a cap
  // The last response's Content-Length (0 when it gave none) and whether its body came in chunks: what a
  // body that broke off was short of. Read from the response's header lines (note_announced_body), the same
  // way whatever the layer.
  std::uint64_t announced_bytes = 0;
  bool chunked = false;
  bool through_proxy = false;

  bool responded() const { return status != 0; }
  bool success_status() const { return status >= 200 && status < 300; }
};

// The connection ended before the response did, whatever arrived before.
inline bool broke_off(TransferFailure failure) {
  return failure == TransferFailure::kBrokenOff || failure == TransferFailure::kConnectionReset;
}

// Sets the outcome's announced_bytes and chunked from a response's header block (status line and header
// lines, each ending in "\r\n").
void note_announced_body(TransferOutcome& outcome, std::string_view header_block);

// A few plain words for a failure: "connection refused", "host not found", "timed out", ...
const char* failure_words(TransferFailure failure);

}  // namespace lexomir::platform
