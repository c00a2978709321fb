// The PC speaker on the host's sound card: the program's side keeps the
// tones' timeline on the wall clock, the audio thread plays the same runs
// through SpeakerSynth a small constant latency later, so the next tone of
// a run is always queued before it is needed. Sound goes straight to a
// PulseAudio server where there is one (see PulseOutput), else through
// SDL's audio device. A PulseAudio stream pauses as soon as its sound has
// been heard, so the server rests between tones, and resumes for the next.
// SDL's device stays open between tones that come a few seconds apart or
// closer; silent longer, it is closed, so the sound server rests too, and
// opened again for the next tone.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/speaker.h"
#include "platform/tone_timeline.h"

namespace gz {

class PulseOutput;

class SdlSpeaker {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the default audio device (48000 Hz, signed 16-bit, mono; SDL
    // converts when the device wants another format, a different rate is
    // synthesised directly) unless `mute`. Without a device it stays muted
    // and says so in one line on stderr, prefixed with `programName`; what
    // the sound libraries would print on their own while looking for one
    // is kept off the terminal.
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

    bool muted() const { return !synth_; }

    // Pauses a PulseAudio stream once its sound has been heard, closes
    // SDL's device when nothing has sounded for kRestAfter; the next
    // queue() resumes or opens it. Call it while the program waits.
    void rest(Clock::time_point now);
    // The device is closed or paused for silence.
    bool resting() const;
    // A few seconds: a game's falls click about once a second, and each
    // device opened again costs the sound server a new stream; a waiting
    // screen still lets it rest after a moment.
    static constexpr Clock::duration kRestAfter = std::chrono::seconds(3);
    // Devices opened so far (streams, with PulseAudio).
    int deviceOpens() const;

    // Returns once every queued tone has been rendered and the device has
    // had time to play what it holds, so a program that ends right after a
    // sweep is heard to the sweep's end. Waits no longer than the queued
    // sound plus the device's buffering; at once when nothing sounded lately.
    void drain();

private:
    static void SDLCALL fill(void* self, Uint8* stream, int length);
    static void render(void* self, std::int16_t* out, std::size_t count);
    // Opens SDL's device and starts its audio thread; false when it cannot.
    bool open();
    void lockOutput();
    void unlockOutput();
    // How long after a callback its samples have surely been heard.
    Clock::duration playOut() const;
    // Hands the open device to a thread that closes it: SDL takes seconds to
    // close a sound server's stream, which the program must not wait for.
    void closeInBackground();

    bool audioInitialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    int wantedRate_ = 0;
    // Closing devices, each with its thread and whether it is done.
    struct Closing {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Closing> closing_;
    std::unique_ptr<SpeakerSynth> synth_;
    std::int64_t leadInSamples_ = 0;
    std::int64_t blockSamples_ = 0;
    Clock::time_point lastFill_;  // written by the audio thread under the device lock
    // The last callback that rendered sound (audio thread, device lock).
    Clock::time_point lastAudibleFill_;
    Clock::time_point openedAt_;
    Clock::duration playOut_{};  // SDL's device
    int deviceOpens_ = 0;         // SDL's devices
    std::unique_ptr<PulseOutput> pulse_;

    ToneTimeline timeline_;
};

}  // namespace gz
