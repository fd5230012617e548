// The options dialog and the message dialog.
#pragma once

#include "starter/starter.h"

namespace vx {

// Creates and loads the options dialog, which fills itself from the settings
// and shows itself.
void LoadConfiguration(Starter& s);

}  // namespace vx
