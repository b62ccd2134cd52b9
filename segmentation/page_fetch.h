#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/inet/transfer_outcome.h"
#include "text/text.h"

namespace lexomir {

// How long a search page may take and how large it may be. Far above any real page, so that only a server
// that never ends, or trickles, or sends gigabytes meets them.
struct PageFetchLimits {
  std::chrono::milliseconds deadline{60000};
  std::uint64_t max_bytes = 64ull << 20;
};

// A path with its query of this many characters or more is never sent.
inline constexpr std::size_t kPagePathLimit = 2048;

// Plain HTTP/1.0 GET of a search page with the system's default connection settings (never the proxy box):
// the body of any response, the bytes read so far when reading breaks off, or empty bytes on failure. What
// happened goes to outcome when it is given.
Bytes page_fetch(const Text& url, const PageFetchLimits& limits = {},
                 platform::TransferOutcome* outcome = nullptr);
// The same body as pieces in order, each of which the caller may let go once it has read it, so that a page
// of many megabytes need not be held whole while it is worked through. The pieces are never empty.
std::vector<Bytes> page_fetch_pieces(const Text& url, const PageFetchLimits& limits = {},
                                     platform::TransferOutcome* outcome = nullptr);

}  // namespace lexomir
