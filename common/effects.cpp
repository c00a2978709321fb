/*
 * Builds blocking key waits and gated tones from single platform calls, keeping no state between
 * them. The waits loop on inkey until a read satisfies them. Single tones test the sounds setting
 * each time, while an effect tests it once and then walks a constant table of sweeps.
 */
#include "effects.h"

#include <vector>

#include "text.h"

namespace gz {

namespace {

constexpr double kToneTicks = 0.1;

// Frequencies in Hz; `end` is a limit that need not sound: 50 to 1000 by 20 stops at 990.
struct Sweep {
    int start;
    int end;
    int step;
};

const std::vector<Sweep>& sweepsOf(int effect) {
    static const std::vector<Sweep> kEffects[5] = {
        {{50, 1000, 20}},
        {{1000, 50, -20}},
        {{100, 500, 20}},
        {{500, 100, -20}},
        {{1200, 700, -10}, {1000, 500, -10}, {700, 300, -10}, {500, 40, -10}},
    };
    // Unchecked, so callers must pass 1 to 5.
    return kEffects[effect - 1];
}

}  // namespace

std::string readKeyUpper(Platform& platform) { return upperCase(platform.inkey()); }

std::string waitForAnswer(Platform& platform, const std::string& answers) {
    for (;;) {
        const std::string key = readKeyUpper(platform);
        // The size test rejects empty reads before key[0] is used.
        if (key.size() == 1 && answers.find(key[0]) != std::string::npos) {
            return key;
        }
    }
}

void keyWait(Platform& platform, int mode) {
    if (mode == 1) {
        // Discarding is work done around drawing, not a wait: it returns
        // at once on an empty buffer, however often a redraw calls it.
        const WorkScope work(platform);
        while (!platform.inkey().empty()) {
        }
    } else if (mode == 2) {
        while (platform.inkey().empty()) {
        }
    }
}

void toneIfOn(Platform& platform, double soundsOn, double frequencyHz, double durationTicks) {
    if (soundsOn == 1) {
        platform.sound(frequencyHz, durationTicks);
    }
}

void click(Platform& platform, double soundsOn, double frequencyHz) {
    toneIfOn(platform, soundsOn, frequencyHz, kToneTicks);
}

void playEffect(Platform& platform, double soundsOn, int effect) {
    if (soundsOn != 1 || effect < 1 || effect > 5) {
        return;
    }
    for (const Sweep& sweep : sweepsOf(effect)) {
        // Falling sweeps need the reversed test, as 1000 <= 50 would end effect 2 before its first
        // tone.
        for (int f = sweep.start; sweep.step > 0 ? f <= sweep.end : f >= sweep.end; f += sweep.step) {
            platform.sound(f, kToneTicks);
        }
    }
}

}  // namespace gz
