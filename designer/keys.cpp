#include "keys.h"

namespace gz {

int spriteOfDigitKey(const std::string& key) { return key == "0" ? 10 : key[0] - '0'; }

void dropTypedKeys(Platform& platform) {
    try {
        keyWait(platform, 1);
    } catch (const ProgramEnd&) {
        // Left pending on purpose; the next key loop handles it.
    }
}

}  // namespace gz
