// Key reading as every designer screen does it, on top of the shared key
// helpers of effects.h: digit keys naming sprites, typed-ahead keys thrown
// away around slow work.
#pragma once

#include <string>

#include "effects.h"
#include "platform/platform.h"

namespace gz {

// The sprite a digit key names, as the editor and the copy question read
// it: "1".."9" are sprites 1..9 and "0" is sprite 10. `key` must be one
// digit.
int spriteOfDigitKey(const std::string& key);

// Throws away every key waiting in the buffer. Unlike keyWait mode 1 it
// does not throw when the host asked the program to end: the request stays
// pending for the next ordinary key read, so no drawing or file operation
// is cut off halfway.
void dropTypedKeys(Platform& platform);

}  // namespace gz
