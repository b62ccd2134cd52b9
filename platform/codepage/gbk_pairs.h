#pragma once
// Which two bytes GBK (code page 936) reads as one character: a lead byte 0x81-0xFE and a second byte
// 0x40-0xFE other than 0x7F. Any other byte after a lead byte starts over as a character of its own. The
// build checks this against ICU's converter when it makes the tables.

namespace lexomir::platform {

constexpr bool takes_pair(unsigned lead, unsigned second) {
  return lead - 0x81u <= 0xFEu - 0x81u && second - 0x40u <= 0xFEu - 0x40u && second != 0x7Fu;
}

}  // namespace lexomir::platform
