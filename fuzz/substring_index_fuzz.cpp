// The substring index against search on the whole text: the input is a series of pieces, each either
// appended or asked about, now and then a reset to the text so far. The first byte picks how small the
// index cuts its blocks, so that short inputs reach the blocks, their merging and the matches across them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "text/primitives.h"
#include "text/substring_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lexomir::fuzzing::Input in{data, size};
  const std::size_t cut = in.n > 0 ? in.byte() % 8 : 0;
  lexomir::SubstringIndex index(
      {}, cut == 0 ? lexomir::SubstringIndex::Shape{} : lexomir::SubstringIndex::Shape{cut, 2 + cut % 3});
  lexomir::Text text;
  while (in.n > 0) {
    const std::uint8_t what = in.byte();
    const lexomir::Text piece = in.text();
    switch (what % 4) {
      case 0:
      case 1:
        index.append(piece);
        text += piece;
        break;
      case 2:
        if (index.contains(piece) != (lexomir::search(text, piece) != -1)) std::abort();
        break;
      default:
        index.reset(text);
        break;
    }
    if (index.text() != text) std::abort();
  }
  return 0;
}
