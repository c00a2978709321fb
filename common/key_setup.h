// The key setup (`gzorb --keys-setup`, `gzorbd --keys-setup`): a screen of
// its own that asks for each key the program reads as a command in turn
// (mappable_keys.h), learns the host key or controller input the player
// presses for it, and writes the program's section of the key map file
// (key_map_store.h), keeping the other program's. No screen of the programs
// is involved.
#pragma once

#include <string>

namespace gz {

class KeyMapStore;
class Platform;

// Runs the setup on `platform` for `program` ("gzorb", "gzorbd") and writes
// the file `store` names. F2 keeps a key as it is, F3 goes back one, F10 or
// closing the window leaves without writing anything; at the end Enter
// saves. A failed save is reported (the exit status is 1) and may be tried
// again.
void runKeySetup(Platform& platform, KeyMapStore& store, const std::string& program);

}  // namespace gz
