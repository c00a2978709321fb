#include "keys.h"

#include "effects.h"

namespace gz {

std::string waitForAnswer(Platform& platform, const std::string& answers) {
    for (;;) {
        const std::string key = readKeyUpper(platform);
        if (key.size() == 1 && answers.find(key[0]) != std::string::npos) {
            return key;
        }
    }
}

int spriteOfDigitKey(const std::string& key) { return key == "0" ? 10 : key[0] - '0'; }

void dropTypedKeys(Platform& platform) {
    try {
        while (!platform.inkey().empty()) {
        }
    } catch (const ProgramEnd&) {
        // Left pending on purpose; the next key loop handles it.
    }
}

}  // namespace gz
