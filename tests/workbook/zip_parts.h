#pragma once
// Workbooks made by hand: a zip of the given parts, as a workbook is.
#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lexomir::testing {

inline void make_zip(const std::string& path, const std::map<std::string, std::string>& parts) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : parts) {
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 1),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

}  // namespace lexomir::testing
