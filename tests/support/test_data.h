#pragma once
// Paths of the test data, injected by CMake so the tests run from any folder.
#include <string>

#include "tests/support/file_helpers.h"

namespace lexomir::testing {

inline std::string data_path(const std::string& relative) {
  return std::string(LEXOMIR_TEST_DATA_DIR) + "/" + relative;
}

// The whole file as bytes; empty when it cannot be read.
inline std::string read_data_file(const std::string& relative) { return content_of(data_path(relative)); }

}  // namespace lexomir::testing
