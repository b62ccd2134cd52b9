#include "platform/inet/transfer_outcome.h"

namespace lexomir::platform {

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
  return "transfer failed";
}

}  // namespace lexomir::platform
