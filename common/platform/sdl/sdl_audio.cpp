#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/quiet_stderr.h"

namespace gz {

namespace {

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

}  // namespace

SdlSpeaker::SdlSpeaker(bool mute, const std::string& programName) : timeline_(kJoinTolerance) {
    if (mute) {
        return;
    }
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
    // The next tone of a run must be queued before the audio thread renders
    // the closing fade of the current one: that happens up to two callback
    // buffers ahead, plus the fade, after the caller's join tolerance.
    const double joinSeconds = std::chrono::duration<double>(kJoinTolerance).count();
    const double needed =
        joinSeconds + SpeakerSynth::kFadeSeconds + 2.0 * have.samples / have.freq + kLatencyMarginSeconds;
    leadInSamples_ = std::llround(needed * have.freq);
    blockSamples_ = have.samples;
    // A callback's block is played after the one already handed over.
    const double blockSeconds = static_cast<double>(have.samples) / have.freq;
    const double playOutSeconds =
        2 * blockSeconds + (bufferlessDriver(SDL_GetCurrentAudioDriver()) ? 0.0 : kServerLatencySeconds);
    playOut_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(playOutSeconds));
    lastFill_ = Clock::now();
    lastAudibleFill_ = lastFill_ - playOut_;
    openedAt_ = lastFill_;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlSpeaker::~SdlSpeaker() {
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

void SdlSpeaker::rest(Clock::time_point now) {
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
    if (device_ == 0) {
        return;
    }
    SDL_LockAudioDevice(device_);
    const double queuedSeconds = static_cast<double>(synth_->queuedEnd() - synth_->position()) / synth_->sampleRate();
    SDL_UnlockAudioDevice(device_);
    // A device that stopped calling back must not hold the program up; one
    // that is merely late (a loaded host) is waited for a little longer.
    const Clock::time_point limit =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(queuedSeconds)) +
        2 * playOut_ + kLateDeviceSlack;
    for (;;) {
        SDL_LockAudioDevice(device_);
        const bool rendered = synth_->idle();
        const Clock::time_point heard = lastAudibleFill_ + playOut_;
        const Clock::time_point lastFill = lastFill_;
        SDL_UnlockAudioDevice(device_);
        const Clock::time_point now = Clock::now();
        if ((rendered && now >= heard) || now >= limit || now - lastFill >= kStalledDevice) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SDLCALL SdlSpeaker::fill(void* self, Uint8* stream, int length) {
    auto* speaker = static_cast<SdlSpeaker*>(self);
    speaker->lastFill_ = Clock::now();
    if (!speaker->synth_->idle()) {
        speaker->lastAudibleFill_ = speaker->lastFill_;
    }
    speaker->synth_->render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2);
}

}  // namespace gz
