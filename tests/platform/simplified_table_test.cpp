// The traditional -> simplified table generated at build time against the mapping the program applies: on
// Linux that is ICU's transform at run time, so the two builds map every GBK character alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/codepage/gbk_pairs.h"
#include "platform/codepage/simplified_table.h"

namespace lexomir::platform {
namespace {

TEST(SimplifiedTable, AgreesWithTheMappingOnEveryGbkCharacter) {
  std::string every;
  std::vector<std::size_t> offset_of(65536, std::string::npos);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (!takes_pair(lead, trail)) continue;
      offset_of[lead * 256 + trail] = every.size();
      every += static_cast<char>(lead);
      every += static_cast<char>(trail);
    }
  }
  std::string expected = every;
  for (const SimplifiedPair& pair : kSimplifiedTable) {
    const std::size_t at = offset_of[pair.traditional];
    ASSERT_NE(at, std::string::npos) << "not a GBK character: " << std::hex << pair.traditional;
    expected[at] = static_cast<char>(pair.simplified >> 8);
    expected[at + 1] = static_cast<char>(pair.simplified & 0xFF);
  }
  ASSERT_GT(kSimplifiedTable.size(), 1000u);
  const std::string mapped = map_simplified_chinese(every);
  ASSERT_EQ(mapped.size(), expected.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < mapped.size(); i += 2) {
    if (mapped.compare(i, 2, expected, i, 2) != 0 && ++differing <= 5) {
      ADD_FAILURE() << "GBK " << std::hex
                    << (static_cast<unsigned char>(every[i]) * 256 +
                        static_cast<unsigned char>(every[i + 1]));
    }
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace lexomir::platform
