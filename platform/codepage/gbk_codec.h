#pragma once
// Code page 936 through the tables generated from ICU when the program is built: the fast path of every
// build, and the one decoder of GBK on all of them, so that malformed bytes come out alike everywhere.
#include <string>
#include <string_view>

#include "platform/codepage/codepage.h"
#include "platform/codepage/gbk_tables.h"

namespace lexomir::platform {

// Appends the UTF-16 form of bytes to out, as ICU's "windows-936-2000" converter decodes them.
void decode_gbk(const GbkDecodeTable& table, std::string_view bytes, WideChars& out);

// Appends the GBK form of every unit and returns true, or returns false with out as it was when a unit is
// one the table does not hold, so that the caller converts the text with its own choice for such units.
bool encode_gbk(const GbkEncodeTable& table, std::u16string_view wide, std::string& out);

}  // namespace lexomir::platform
