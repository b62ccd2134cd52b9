#pragma once
// A response body kept as pieces of at most 256 KB rather than one block, so that a reader working
// through a large body can take it over piece by piece and let each go once it is done with it: a search
// page of many megabytes is then not held whole beside what is made of it.
#include <cstddef>
#include <string>
#include <vector>

namespace lexomir::platform {

class BodyPieces {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

  // Room for this many bytes more, a piece at a time, so that the pieces are not copied as they grow.
  void expect(std::size_t bytes) { expected_ = bytes; }
  void append(const char* data, std::size_t n);
  void clear();
  std::size_t size() const { return size_; }
  // Copies up to n bytes from offset `from` on -> how many.
  std::size_t copy_out(std::size_t from, char* buffer, std::size_t n) const;
  // Hands over everything from offset `from` on and leaves the body empty: as pieces, or as one text
  // (joined a piece at a time, each let go once copied).
  std::vector<std::string> take_pieces(std::size_t from);
  std::string take_joined(std::size_t from);

 private:
  std::vector<std::string> pieces_;
  std::size_t size_ = 0;
  std::size_t expected_ = 0;
};

// Joins pieces into one text, letting each go once it is copied, so that the text and the pieces are never
// held whole side by side.
std::string join_pieces(std::vector<std::string>& pieces);

}  // namespace lexomir::platform
