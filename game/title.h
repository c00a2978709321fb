// The start-up title: the bare title on page 1 while the finished title
// screen is composed on page 0, then shown in one step.
#pragma once

#include "platform/platform.h"

namespace gz {

// Selects the graphics mode, shows "GLOMBA ZORB!" alone on page 1, draws the
// title picture with the version and credit lines on page 0 while page 1 is
// shown, then shows page 0. Leaves page 0 drawn on and shown, text colour 7.
void showStartupTitle(Platform& platform);

}  // namespace gz
