/*
 * Reads what a response's header block announced about its body (its length and whether it comes
 * in chunks) and gives each failure kind a few plain words. Header names are matched without
 * regard to case, and values are read by hand, byte by byte.
 */
#include "platform/inet/transfer_outcome.h"

namespace lexomir::platform {
namespace {

// Only text is lowered, so prefix must already be lower case, as every literal passed here is.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

void note_announced_body(TransferOutcome& outcome, std::string_view header_block) {
  // Both fields start over, so a block without these lines reports 0 and not chunked, and a later
  // Content-Length line replaces an earlier one.
  outcome.announced_bytes = 0;
  outcome.chunked = false;
  while (!header_block.empty()) {
    const std::size_t end = header_block.find('\n');
    const std::string_view line = header_block.substr(0, end);
    header_block.remove_prefix(end == std::string_view::npos ? header_block.size() : end + 1);
    if (starts_with_nocase(line, "content-length:")) {
      std::uint64_t length = 0;
      std::size_t digits = 0;
      // 15 is the length of "content-length:". Non-digits, the trailing '\r' among them, are
      // skipped. After 15 digits the rest is dropped, which keeps the value below 10^15, far from
      // overflow. Example: " 1234\r" gives 1234.
      for (const char c : line.substr(15)) {
        if (c < '0' || c > '9') continue;
        if (++digits > 15) break;
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
      }
      outcome.announced_bytes = length;
    } else if (starts_with_nocase(line, "transfer-encoding:")) {
      // 18 is the length of "transfer-encoding:", and "chunked" is looked for at every later
      // position, so "gzip, chunked" counts.
      for (std::size_t at = 18; at + 7 <= line.size(); ++at) {
        if (starts_with_nocase(line.substr(at), "chunked")) outcome.chunked = true;
      }
    }
  }
}

const char* failure_words(TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kNone:
      return "no failure";
    case TransferFailure::kNotSent:
      return "not sent";
    case TransferFailure::kHostNotResolved:
      return "host not found";
    case TransferFailure::kConnectionRefused:
      return "connection refused";
    case TransferFailure::kConnectTimedOut:
      return "connection timed out";
    case TransferFailure::kIdleTimedOut:
      return "timed out waiting for data";
    case TransferFailure::kDeadline:
      return "timed out";
    case TransferFailure::kTooLarge:
      return "larger than the size limit";
    case TransferFailure::kProxyNotResolved:
      return "proxy host not found";
    case TransferFailure::kProxyRefused:
      return "proxy refused the connection";
    case TransferFailure::kProxyFailed:
      return "proxy failed";
    case TransferFailure::kBrokenOff:
      return "connection closed before the answer was complete";
    case TransferFailure::kConnectionReset:
      return "connection reset before the answer was complete";
    case TransferFailure::kTooManyRedirects:
      return "too many redirects";
    case TransferFailure::kCancelled:
      return "cancelled";
    case TransferFailure::kOther:
      return "transfer failed";
  }
  // Reached only for a value outside the enumerators.
  return "transfer failed";
}

}  // namespace lexomir::platform
