// What a game showed and sounded, as two digests a replay keeps and its
// playback is held to: the visible page at every poll where it changed
// (from the game's first poll on: what showed before the game drew is no
// part of it), and every tone with the poll it came after. A change that
// alters the game's pictures or tones, not only its end, shows here.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/screen.h"

namespace gz {

class GameWitness {
public:
    // The game's first poll: what the screen shows now is where it starts.
    void begin(const Screen& screen) { version_ = screen.visibleVersion(); }
    // A poll, or the game's end after its last one.
    void look(const Screen& screen, std::uint64_t poll) {
        if (screen.visibleVersion() == version_) {
            return;
        }
        version_ = screen.visibleVersion();
        pictures_ = mix(pictures_, poll);
        const Page& page = screen.page(screen.visiblePage());
        for (std::size_t at = 0; at + 8 <= page.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, page.data() + at, 8);
            pictures_ = mix(pictures_, word);
        }
    }
    void tone(std::uint64_t poll, double frequencyHz, double durationTicks) {
        std::uint64_t f = 0;
        std::uint64_t d = 0;
        std::memcpy(&f, &frequencyHz, 8);
        std::memcpy(&d, &durationTicks, 8);
        tones_ = mix(mix(mix(tones_, poll), f), d);
    }
    std::uint64_t pictures() const { return pictures_; }
    std::uint64_t tones() const { return tones_; }

private:
    static std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
        h ^= word;
        h *= 0x100000001b3ULL;
        return h ^ (h >> 29);
    }

    std::uint64_t version_ = 0;
    std::uint64_t pictures_ = 0xcbf29ce484222325ULL;
    std::uint64_t tones_ = 0xcbf29ce484222325ULL;
};

}  // namespace gz
