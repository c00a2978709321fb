// The PC speaker on the host's sound card: the program's side keeps the
// tones' timeline on the wall clock, the audio thread plays the same runs
// through SpeakerSynth a small constant latency later, so the next tone of
// a run is always queued before it is needed.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/speaker.h"
#include "platform/tone_timeline.h"

namespace gz {

class SdlSpeaker {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the default audio device (48000 Hz, signed 16-bit, mono; SDL
    // converts when the device wants another format, a different rate is
    // synthesised directly) unless `mute`. Without a device it stays muted
    // and says so once on stderr, prefixed with `programName`.
    SdlSpeaker(bool mute, const std::string& programName);
    // Plays out what is queued (see drain) before closing the device.
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Queues a tone in the program's timeline and returns the moment it has
    // played there, when the caller may go on. A call within a few
    // milliseconds of the previous tone's end continues its run: it starts
    // exactly where that tone ended, whatever the caller's own delay, so
    // the run's length is the sum of its durations. Later calls start a new
    // run at `now`. Muted, only the timeline is kept.
    Clock::time_point queue(double frequencyHz, double durationTicks, Clock::time_point now);

    bool muted() const { return device_ == 0; }

    // Returns once every queued tone has been rendered and the device has
    // had time to play what it holds, so a program that ends right after a
    // sweep is heard to the sweep's end. Waits no longer than the queued
    // sound plus the device's buffering; at once when nothing sounded lately.
    void drain();

private:
    static void SDLCALL fill(void* self, Uint8* stream, int length);

    bool audioInitialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<SpeakerSynth> synth_;
    std::int64_t leadInSamples_ = 0;
    std::int64_t blockSamples_ = 0;
    Clock::time_point lastFill_;  // written by the audio thread under the device lock
    // The last callback that rendered sound (audio thread, device lock).
    Clock::time_point lastAudibleFill_;
    // How long after a callback its samples have surely been heard.
    Clock::duration playOut_{};

    ToneTimeline timeline_;
};

}  // namespace gz
