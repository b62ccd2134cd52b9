/*
 * Stores a body in pieces of kPieceBytes. append fills the last piece and opens a new one when it
 * is full, sizing it from the bytes still expected. copy_out reads across pieces by offset.
 * take_pieces and take_joined move everything out and leave the body empty.
 */
#include "platform/inet/body_pieces.h"

#include <algorithm>
#include <cstring>

namespace lexomir::platform {

void BodyPieces::append(const char* data, std::size_t n) {
  while (n != 0) {
    if (pieces_.empty() || pieces_.back().size() == kPieceBytes) {
      // Example: after expect(600 KB), the first two pieces reserve 256 KB each and the third
      // reserves 88 KB; with nothing expected, a piece reserves 1 byte and grows as it is filled.
      pieces_.emplace_back().reserve(std::clamp<std::size_t>(expected_, 1, kPieceBytes));
    }
    std::string& piece = pieces_.back();
    const std::size_t take = std::min(n, kPieceBytes - piece.size());
    piece.append(data, take);
    data += take;
    n -= take;
    size_ += take;
    // Clamped at zero, so more bytes than expected do not wrap around.
    expected_ -= std::min(expected_, take);
  }
}

void BodyPieces::clear() {
  // Swapping with an empty vector frees the capacity, which clear alone would keep.
  std::vector<std::string>().swap(pieces_);
  size_ = 0;
  expected_ = 0;
}

std::size_t BodyPieces::copy_out(std::size_t from, char* buffer, std::size_t n) const {
  std::size_t copied = 0;
  for (const std::string& piece : pieces_) {
    if (copied == n) break;
    if (from >= piece.size()) {
      from -= piece.size();
      continue;
    }
    const std::size_t take = std::min(n - copied, piece.size() - from);
    std::memcpy(buffer + copied, piece.data() + from, take);
    copied += take;
    from = 0;
  }
  return copied;
}

std::vector<std::string> BodyPieces::take_pieces(std::size_t from) {
  // Moved out before clear, so that clear frees nothing that is being handed over.
  std::vector<std::string> taken = std::move(pieces_);
  clear();
  // Whole pieces before `from` go; the one it falls in keeps its rest.
  std::size_t skip = 0;
  while (skip < taken.size() && from >= taken[skip].size()) from -= taken[skip++].size();
  taken.erase(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(skip));
  // Example: pieces of 256 KB and 256 KB with from at 300 KB drop the first piece and the first 44
  // KB of the second.
  if (!taken.empty() && from != 0) taken.front().erase(0, from);
  return taken;
}

std::string BodyPieces::take_joined(std::size_t from) {
  std::vector<std::string> pieces = take_pieces(from);
  return join_pieces(pieces);
}

std::string join_pieces(std::vector<std::string>& pieces) {
  // A single piece is moved out without copying.
  if (pieces.size() == 1) {
    std::string only = std::move(pieces.front());
    pieces.clear();
    return only;
  }
  std::size_t total = 0;
  for (const std::string& piece : pieces) total += piece.size();
  std::string joined;
  joined.reserve(total);
  for (std::string& piece : pieces) {
    joined += piece;
    std::string().swap(piece);
  }
  pieces.clear();
  return joined;
}

}  // namespace lexomir::platform
