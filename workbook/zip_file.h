#pragma once
// Opening a zip for reading by its name as the program holds it (UTF-8): minizip's own functions take the
// name in the system's code page, which on Windows cannot name every file a user has. One implementation
// per platform, chosen in CMake.
#include <string>

namespace lexomir {

// minizip's unzFile, or null when the file cannot be opened as a zip; the caller closes it with unzClose.
void* open_zip_for_reading(const std::string& path);

}  // namespace lexomir
