#pragma once
// The skin engine and the twenty-five skins that the Win32 program carries inside itself, as resources of
// its own file.
#include "window/startup.h"

namespace lexomir::win32 {

ui::CarriedFiles carried_files();

}  // namespace lexomir::win32
