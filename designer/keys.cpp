#include "keys.h"

#include <cctype>

namespace gz {

std::string readKey(Platform& platform) {
    std::string key = platform.inkey();
    if (key.size() == 1) {
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    }
    return key;
}

std::string waitForAnswer(Platform& platform, const std::string& answers) {
    for (;;) {
        const std::string key = readKey(platform);
        if (key.size() == 1 && answers.find(key[0]) != std::string::npos) {
            return key;
        }
    }
}

void dropTypedKeys(Platform& platform) {
    try {
        while (!platform.inkey().empty()) {
        }
    } catch (const ProgramEnd&) {
        // Left pending on purpose; the next key loop handles it.
    }
}

}  // namespace gz
