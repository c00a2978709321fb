#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/quiet_stderr.h"
#ifdef GZORB_HAVE_PULSE
#include "platform/sdl/pulse/pulse_output.h"
#else
namespace gz {
// Built without libpulse: never made.
class PulseOutput {};
}  // namespace gz
#endif

namespace gz {

namespace {

using Clock = std::chrono::steady_clock;

// How late a caller may come after a tone's end and still continue its
// run. It is the time a program takes between two sound() calls of a sweep
// (a wake from a sleep that ends on time, then a few microseconds), far
// below what a listener hears as a pause. Every millisecond of it is a
// millisecond from key to sound.
constexpr auto kJoinTolerance = std::chrono::milliseconds(6);
// Margin on top of what the audio thread renders ahead.
constexpr double kLatencyMarginSeconds = 0.001;
// 2.7 ms at 48 kHz: SDL asks the sound server for this much buffering, so
// it is the other part of the time from key to sound. The audio thread,
// which SDL runs at the highest priority it may, refills it in time on a
// machine whose every core is busy.
constexpr int kRequestedSamples = 128;
// What a sound server holds beyond SDL's own buffers: a desktop's usual
// setting is some tens of milliseconds.
constexpr double kServerLatencySeconds = 0.1;
// How much longer than the queued sound a device that still calls back is
// waited for at exit, and how long a silent callback means it has stopped.
constexpr auto kLateDeviceSlack = std::chrono::milliseconds(300);
constexpr auto kStalledDevice = std::chrono::milliseconds(200);
// SDL's drivers that play into nothing or straight into a file.
bool bufferlessDriver(const char* name) {
    const std::string driver = name != nullptr ? name : "";
    return driver == "dummy" || driver == "disk";
}

// The new run's lead-in: the next tone of a run must be queued before the
// audio thread renders the closing fade of the current one, which happens
// up to `aheadSamples` ahead (two of SDL's blocks; a request of the
// server's, beyond the lead a new run waits for), plus the fade, after the
// caller's join tolerance.
std::int64_t leadInSamples(std::int64_t aheadSamples, int rate) {
    const double joinSeconds = std::chrono::duration<double>(kJoinTolerance).count();
    const double needed =
        joinSeconds + SpeakerSynth::kFadeSeconds + static_cast<double>(aheadSamples) / rate + kLatencyMarginSeconds;
    return std::llround(needed * rate);
}

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

#ifdef GZORB_HAVE_PULSE
// Where SDL would play through PulseAudio (the driver it is told to use, or
// none named), the stream goes to the server directly.
bool pulseWanted() {
    const char* named = SDL_getenv("SDL_AUDIODRIVER");
    const std::string driver = named != nullptr ? named : "";
    return driver.empty() || driver == "pulseaudio" || driver == "pulse";
}
#endif

}  // namespace

SdlSpeaker::SdlSpeaker(bool mute, const std::string& programName) : timeline_(kJoinTolerance) {
    if (mute) {
        return;
    }
#ifdef GZORB_HAVE_PULSE
    if (pulseWanted()) {
        std::string why;
        {
            // As for SDL's drivers below: what the library would print
            // while it looks for a server stays off the terminal.
            const QuietStderr quiet;
            pulse_ = PulseOutput::connect(programName, &SdlSpeaker::render, this, why);
        }
        if (pulse_) {
            synth_ = std::make_unique<SpeakerSynth>(PulseOutput::kSampleRate);
            leadInSamples_ = leadInSamples(pulse_->requestSamples(), PulseOutput::kSampleRate);
            // Opened now, as SDL's device is: a server's idle null sink can
            // take up to two seconds to start playing a new stream.
            pulse_->lock();
            if (pulse_->open()) {
                openedAt_ = Clock::now();
            }
            pulse_->unlock();
            return;
        }
        // No server: SDL may still find a sound card.
    }
#endif
    {
        const QuietStderr quiet;
        audioInitialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (audioInitialised_) {
            open();
        }
    }
    if (device_ == 0) {
        std::fprintf(stderr, "%s: no sound device, playing silently (%s)\n", programName.c_str(), SDL_GetError());
        return;
    }
}

bool SdlSpeaker::open() {
    SDL_AudioSpec want{};
    want.freq = SpeakerSynth::kDefaultSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kRequestedSamples;
    want.callback = &SdlSpeaker::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // A changed rate is synthesised directly. The block size is left to SDL
    // to adapt: letting the driver change it has been seen to hand the
    // callback more bytes than its buffer holds.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        return false;
    }
    if (!synth_ || have.freq != wantedRate_) {
        // Only the first device, or one at another rate, needs a new synth;
        // a device opened again after a rest plays on from the old one's
        // position, with nothing queued.
        synth_ = std::make_unique<SpeakerSynth>(have.freq);
        wantedRate_ = have.freq;
    }
    leadInSamples_ = leadInSamples(2 * have.samples, have.freq);
    blockSamples_ = have.samples;
    // A callback's block is played after the one already handed over.
    const double blockSeconds = static_cast<double>(have.samples) / have.freq;
    playOut_ = seconds(2 * blockSeconds + (bufferlessDriver(SDL_GetCurrentAudioDriver()) ? 0.0 : kServerLatencySeconds));
    lastFill_ = Clock::now();
    lastAudibleFill_ = lastFill_ - playOut_;
    openedAt_ = lastFill_;
    ++deviceOpens_;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlSpeaker::~SdlSpeaker() {
    if (pulse_) {
        drain();
        pulse_.reset();
    }
    if (device_ != 0) {
        drain();
        SDL_CloseAudioDevice(device_);
    }
    for (Closing& c : closing_) {
        c.thread.join();
    }
    if (audioInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlSpeaker::lockOutput() {
#ifdef GZORB_HAVE_PULSE
    if (pulse_) {
        pulse_->lock();
        return;
    }
#endif
    SDL_LockAudioDevice(device_);
}

void SdlSpeaker::unlockOutput() {
#ifdef GZORB_HAVE_PULSE
    if (pulse_) {
        pulse_->unlock();
        return;
    }
#endif
    SDL_UnlockAudioDevice(device_);
}

SdlSpeaker::Clock::duration SdlSpeaker::playOut() const {
#ifdef GZORB_HAVE_PULSE
    if (pulse_) {
        // What the server holds, as much again for the sink behind it, and
        // a margin: pausing early would drop the end of a sound.
        return seconds(2.0 * static_cast<double>(pulse_->leadSamples()) / PulseOutput::kSampleRate + 0.02);
    }
#endif
    return playOut_;
}

bool SdlSpeaker::resting() const {
#ifdef GZORB_HAVE_PULSE
    if (pulse_) {
        return !pulse_->isOpen() || pulse_->paused();
    }
#endif
    return synth_ && device_ == 0;
}

int SdlSpeaker::deviceOpens() const {
#ifdef GZORB_HAVE_PULSE
    if (pulse_) {
        return pulse_->opens();
    }
#endif
    return deviceOpens_;
}

void SdlSpeaker::rest(Clock::time_point now) {
#ifdef GZORB_HAVE_PULSE
    if (pulse_) {
        pulse_->lock();
        // Paused, the stream costs the server nothing, and it stays: a
        // stream opened again can find the sink asleep.
        if (pulse_->isOpen() && synth_->idle() && now >= std::max(lastAudibleFill_, openedAt_) + playOut()) {
            pulse_->pause();
        }
        pulse_->unlock();
        return;
    }
#endif
    if (device_ == 0) {
        return;
    }
    SDL_LockAudioDevice(device_);
    const bool silent = synth_->idle() && now - std::max(lastAudibleFill_, openedAt_) >= playOut_ + kRestAfter;
    SDL_UnlockAudioDevice(device_);
    if (silent) {
        closeInBackground();
    }
}

void SdlSpeaker::closeInBackground() {
    // Once paused, SDL calls the device's callback no more, so the synth is
    // the program thread's alone until a device is opened again.
    SDL_PauseAudioDevice(device_, 1);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::vector<Closing> running;
    for (Closing& c : closing_) {
        if (*c.done) {
            c.thread.join();
        } else {
            running.push_back(std::move(c));
        }
    }
    closing_ = std::move(running);
    closing_.push_back({std::thread([device = device_, done] {
                            SDL_CloseAudioDevice(device);
                            *done = true;
                        }),
                        done});
    device_ = 0;
}

SdlSpeaker::Clock::time_point SdlSpeaker::queue(double frequencyHz, double durationTicks, Clock::time_point now) {
    if (!std::isfinite(durationTicks) || durationTicks <= 0) {
        return now;
    }
#ifdef GZORB_HAVE_PULSE
    if (pulse_) {
        pulse_->lock();
        if (pulse_->failed()) {
            // What it held is lost with it.
            pulse_->close();
            synth_ = std::make_unique<SpeakerSynth>(PulseOutput::kSampleRate);
        }
        const bool fresh = !pulse_->isOpen();
        const bool resumed = fresh || pulse_->paused();
        const ToneTimeline::Placed placed = timeline_.place(durationTicks, now);
        if (placed.startsRun) {
            // A stream opened or resumed holds nothing and is handed the
            // whole lead at once: the run waits as long as one that finds
            // the stream full.
            synth_->startRun(resumed ? leadInSamples_ + pulse_->leadSamples()
                                     : newRunDelaySamples(leadInSamples_, pulse_->lastWrite(), now,
                                                          synth_->sampleRate(), pulse_->leadSamples()));
        }
        synth_->addTone(frequencyHz, durationTicks);
        if (fresh && pulse_->open()) {
            openedAt_ = Clock::now();
        } else if (fresh) {
            // No stream: the tone is not kept for a later one.
            synth_ = std::make_unique<SpeakerSynth>(PulseOutput::kSampleRate);
        }
        pulse_->resume();
        pulse_->unlock();
        return placed.end;
    }
#endif
    if (device_ == 0 && synth_ && open()) {
        // Opening took a moment; the tone starts after it.
        now = Clock::now();
    }
    const ToneTimeline::Placed placed = timeline_.place(durationTicks, now);
    if (device_ != 0) {
        SDL_LockAudioDevice(device_);
        if (placed.startsRun) {
            synth_->startRun(newRunDelaySamples(leadInSamples_, lastFill_, now, synth_->sampleRate(), blockSamples_));
        }
        synth_->addTone(frequencyHz, durationTicks);
        SDL_UnlockAudioDevice(device_);
    }
    return placed.end;
}

void SdlSpeaker::drain() {
    if (pulse_ ? resting() : device_ == 0) {
        return;
    }
    lockOutput();
    const double queuedSeconds = static_cast<double>(synth_->queuedEnd() - synth_->position()) / synth_->sampleRate();
    unlockOutput();
    // A device that stopped calling back must not hold the program up; one
    // that is merely late (a loaded host) is waited for a little longer.
    const Clock::time_point limit = Clock::now() + seconds(queuedSeconds) + 2 * playOut() + kLateDeviceSlack;
    for (;;) {
        lockOutput();
        const bool rendered = synth_->idle();
        const Clock::time_point heard = lastAudibleFill_ + playOut();
        const Clock::time_point lastFill = lastFill_;
        unlockOutput();
        const Clock::time_point now = Clock::now();
        if ((rendered && now >= heard) || now >= limit || now - lastFill >= kStalledDevice) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SDLCALL SdlSpeaker::fill(void* self, Uint8* stream, int length) {
    render(self, reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2);
}

void SdlSpeaker::render(void* self, std::int16_t* out, std::size_t count) {
    auto* speaker = static_cast<SdlSpeaker*>(self);
    speaker->lastFill_ = Clock::now();
    if (!speaker->synth_->idle()) {
        speaker->lastAudibleFill_ = speaker->lastFill_;
    }
    speaker->synth_->render(out, count);
}


}  // namespace gz
