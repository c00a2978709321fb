// The designer's title block at the top of its files screen.
#pragma once

#include "platform/platform.h"

namespace gz {

void drawDesignerTitleBlock(Platform& platform);

}  // namespace gz
