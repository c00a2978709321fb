// The key and sound helpers of every screen: discarding typed-ahead keys,
// waiting for one key or for one of a question's answers, single tones that
// respect the sounds setting, and the five tone sweeps.
#pragma once

#include "platform/platform.h"

namespace gz {

// Reads one key without waiting (see Platform::inkey), upper-cased as every
// screen compares keys with its commands.
std::string readKeyUpper(Platform& platform);

// Reads until one of `answers` (one-character keys, already upper case)
// arrives and returns it; other keys are ignored. The yes/no questions of
// both programs wait this way.
std::string waitForAnswer(Platform& platform, const std::string& answers);

// Mode 1: reads keys without waiting until none is left, discarding them;
// none of its reads is paced (see Platform::beginWork).
// Mode 2: reads without waiting until a key arrives and discards it (a key
// already waiting ends it at once). Any other mode does nothing.
void keyWait(Platform& platform, int mode);

// One tone of `frequencyHz` for `durationTicks`, only when soundsOn is 1
// (the setting's other values play nothing and take no time).
void toneIfOn(Platform& platform, double soundsOn, double frequencyHz, double durationTicks);

// One tone of `frequencyHz` for 0.1 clock tick, only when soundsOn is 1.
void click(Platform& platform, double soundsOn, double frequencyHz);

// Plays sound effect 1..5 when soundsOn equals exactly 1 and returns when
// its last tone has played; anything else plays nothing.
void playEffect(Platform& platform, double soundsOn, int effect);

}  // namespace gz
