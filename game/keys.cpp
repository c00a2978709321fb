/*
 * Upper-cases a polled key in place, byte by byte.
 */
#include "keys.h"

namespace gz {

std::string readKeyUpper(Platform& platform) {
    std::string key = platform.inkey();
    // An empty key skips the loop and stays empty.
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return key;
}

}  // namespace gz
