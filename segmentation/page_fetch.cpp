/*
 * Fetches a search page with a plain HTTP/1.0 GET through the platform internet layer. The URL is
 * trimmed, checked and split, then a session, a connection and a request are opened in that order,
 * each from the one before it, under the caller's limits. The response headers give the outcome
 * its announced body size, and the body is then taken over as pieces. page_fetch joins those
 * pieces for callers that want one block. Each refusal before anything is sent leaves a kNotSent
 * outcome with a reason, so a request never sent can be told apart from one that failed on the
 * wire.
 */
#include "segmentation/page_fetch.h"

#include <algorithm>
#include <string>

#include "platform/inet/body_pieces.h"
#include "platform/inet/internet.h"
#include "platform/inet/scoped_handle.h"

namespace lexomir {
namespace {

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char kHeaders[] = "Accept: */*\r\n\r\n";

}  // namespace

std::vector<Bytes> page_fetch_pieces(const Text& url, const PageFetchLimits& limits,
                                     platform::TransferOutcome* outcome) {
  platform::TransferOutcome unused;
  platform::TransferOutcome& said = outcome ? *outcome : unused;
  // Reset so that no field of a caller's earlier outcome survives this fetch; with no outcome
  // given, everything is written to a local that is thrown away.
  said = {};
  auto not_sent = [&](const char* why) {
    said.failure = platform::TransferFailure::kNotSent;
    said.detail = why;
    return std::vector<Bytes>();
  };

  const Text target = url.substr(0, url.find('#'));
  if (target.empty()) return not_sent("the URL is empty");
  const auto parts = platform::crack_url(target);
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
    return not_sent("the URL cannot be split into host and path");
  }
  // With the limit of 2048, a path and query of 2047 characters is sent and one of 2048 is
  // refused.
  if (parts->path_and_query.size() >= kPagePathLimit) return not_sent("the path is too long");

  // Fresh copy from the server; redirects followed, to https as well; cookies as the store has them.
  std::uint32_t flags = platform::kFlagReload | platform::kFlagNoCacheWrite | platform::kFlagPragmaNoCache |
                        platform::kFlagIgnoreRedirectToHttps;
  if (parts->scheme == "https") flags |= platform::kFlagSecure;

  platform::InternetLimits internet_limits;
  internet_limits.deadline = limits.deadline;
  // A deadline past the layer's default connect limit is the one that holds.
  internet_limits.connect_timeout = std::max(internet_limits.connect_timeout, limits.deadline);
  internet_limits.max_body_bytes = limits.max_bytes;
  const auto internet = platform::make_internet(internet_limits);
  platform::ScopedInternetHandle session(*internet,
                                         internet->open(kAgent, platform::kOpenPreconfig, "", "", 0));
  if (!session) return not_sent("no internet session");
  platform::ScopedInternetHandle connection(
      *internet, internet->connect(session.get(), parts->host, parts->port, parts->user, parts->password,
                                   platform::kServiceHttp, 0, 0));
  if (!connection) return not_sent("the host or port cannot be used");
  platform::ScopedInternetHandle request(
      *internet,
      internet->open_request(connection.get(), "GET", parts->path_and_query, "HTTP/1.0", "", flags, 0));
  if (!request) return not_sent("the request cannot be opened");
  const bool answered = internet->send_request(request.get(), kHeaders, {});
  // Read whether or not sending worked, so a failed send still reports why, with an empty body.
  said = internet->outcome(request.get());
  if (!answered) return {};
  std::uint32_t length = 0;
  // The first call has no buffer and only learns the header block's length. The second fills a
  // buffer of that length. The announced body size reaches the outcome only when that second call
  // succeeds.
  internet->query_info(request.get(), platform::kQueryRawHeadersCrlf, nullptr, length);
  std::string header_block(length, '\0');
  if (length != 0 &&
      internet->query_info(request.get(), platform::kQueryRawHeadersCrlf, header_block.data(), length)) {
    // Trimmed to the length the second call wrote back.
    header_block.resize(length);
    platform::note_announced_body(said, header_block);
  }

  // The whole body is in the layer already: taken over at once rather than copied through a small buffer.
  std::vector<std::string> pieces;
  internet->read_rest_pieces(request.get(), pieces);
  std::vector<Bytes> body;
  body.reserve(pieces.size());
  for (std::string& piece : pieces) body.emplace_back(std::move(piece));
  return body;
}

Bytes page_fetch(const Text& url, const PageFetchLimits& limits, platform::TransferOutcome* outcome) {
  std::vector<Bytes> pieces = page_fetch_pieces(url, limits, outcome);
  std::vector<std::string> texts;
  texts.reserve(pieces.size());
  // Each piece's string is moved out, and the emptied pieces are dropped before the join.
  for (Bytes& piece : pieces) texts.push_back(std::move(piece.data()));
  pieces.clear();
  return Bytes(platform::join_pieces(texts));
}

}  // namespace lexomir
