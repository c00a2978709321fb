// The two instruction pages, drawn on page 1 over nothing while page 0
// keeps the screen they were called from.
#pragma once

#include "platform/platform.h"

namespace gz {

// Page 1: the editor's keys (F1 in the editor). Page 2: the files screen's
// keys (F1 in the name entry). Returns after one key with page 0 drawn on
// and shown again, exactly as it was. Leaves the text colour at 15.
void showInstructions(Platform& platform, int page);

}  // namespace gz
