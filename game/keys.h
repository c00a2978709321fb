// Reading a key the way every game screen compares it with its commands.
#pragma once

#include <string>

#include "platform/platform.h"

namespace gz {

// Reads one key without waiting (see Platform::inkey) with every letter
// a..z in it turned to upper case, the scan character of an extended key
// included, as the screens' command tables expect.
std::string readKeyUpper(Platform& platform);

}  // namespace gz
