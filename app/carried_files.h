#pragma once
// The skin engine and the twenty-five skins that the Qt program carries inside itself, as its resources.
#include "window/startup.h"

namespace lexomir::ui {

CarriedFiles carried_files();

}  // namespace lexomir::ui
