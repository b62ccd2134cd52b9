/*
 * Opens a zip archive for reading via minizip, passing the path bytes unchanged.
 */
#include <minizip/unzip.h>

#include "workbook/zip_file.h"

namespace lexomir {

// Returns minizip's handle untyped; null means the open failed.
void* open_zip_for_reading(const std::string& path) { return unzOpen64(path.c_str()); }

}  // namespace lexomir
