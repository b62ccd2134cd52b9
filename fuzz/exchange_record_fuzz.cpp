// The record reader of the exchange file over any bytes: seven fields, each a 32-bit little-endian count
// and that many bytes. A count past the end is refused without reserving what it claims; a record that was
// read writes back to exactly the bytes it was read from; a refused read leaves the record as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/exchange_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  lexomir::ExchangeFile file;
  file.write(input);
  file.rewind();

  lexomir::RequestRecord record;
  record[0] = lexomir::Bytes(std::string("left from before"));
  const lexomir::RequestRecord before = record;
  if (!lexomir::read_record(file, record)) {
    if (record != before) std::abort();
    return 0;
  }

  std::size_t length = 0;
  for (const lexomir::Bytes& field : record) length += 4 + field.size();
  if (length > size) std::abort();

  lexomir::ExchangeFile copy;
  if (!lexomir::write_record(copy, record) || copy.contents() != input.substr(0, length)) std::abort();
  // Written back over the file it came from, the record changes nothing, and what lay beyond it stays.
  file.rewind();
  if (!lexomir::write_record(file, record) || file.contents() != input) std::abort();
  return 0;
}
