/*
 * Text is copied byte by byte and control bytes escaped; the limit counts input bytes, so 60
 * newlines still give 240 characters.
 */
#include "platform/printable.h"

namespace gz {

std::string printableForMessage(const std::string& text, std::size_t limit) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Reached only while another byte remains, so text of exactly limit bytes gets no dots.
        if (i == limit) {
            return shown + "...";
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c == 127) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace gz
