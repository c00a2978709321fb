// The start-up title: the bare title on page 1 while the finished title
// screen is composed on page 0, then shown in one step.
#pragma once

#include "platform/platform.h"

namespace gz {

void showStartupTitle(Platform& platform);

}  // namespace gz
