#include "platform/web/web_speaker.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace gz {

namespace {

// How late a caller may come after the moment it was let go and still be
// in time for its next tone to join on: the browser runs its own work
// between the program's turns, which on a loaded machine can hold the
// program up for a frame or two (the tone's head start used to give it
// as much).
constexpr auto kCallerLateness = std::chrono::milliseconds(30);
// How late a tone may come after the previous one's end in the program's
// timeline and still continue its run.
constexpr auto kJoinTolerance = std::chrono::milliseconds(13);
constexpr double kLatencyMarginSeconds = 0.003;
// What the page's node asks for before it has said: a pull of 1024
// samples, about 21 ms at 48 kHz.
constexpr int kBlockSamples = 1024;

// Asks the page for an audio node, which it makes at the user's first key
// or click; the node pulls samples from `speaker` through
// gzorb_speaker_render and reports its state through gzorb_speaker_state.
// The bodies are JavaScript.
// clang-format off
EM_JS(void, gzAudioOpen, (void* speaker, int sampleRate, int blockSamples), {
    Module.gzorbAudio = {speaker: speaker, sampleRate: sampleRate, blockSamples: blockSamples};
});

EM_JS(void, gzAudioClose, (), {
    Module.gzorbAudio = null;
});

// A tone was queued: a node that rests while nothing sounds starts again.
EM_JS(void, gzAudioWake, (), {
    if (Module.gzorbAudioWake) {
        Module.gzorbAudioWake();
    }
});
// clang-format on

}  // namespace

WebSpeaker::WebSpeaker(bool mute) : mute_(mute), timeline_(kJoinTolerance) {
    if (mute_) {
        return;
    }
    synth_ = std::make_unique<SpeakerSynth>(SpeakerSynth::kDefaultSampleRate);
    gzAudioOpen(this, synth_->sampleRate(), kBlockSamples);
}

WebSpeaker::~WebSpeaker() {
    if (!mute_) {
        gzAudioClose();
    }
}

void WebSpeaker::setRunning(bool running, int blockSamples, int blocksAtOnce, int blocksQueued) {
    running_ = running && synth_ != nullptr;
    if (!running_) {
        return;
    }
    blockSamples_ = blockSamples;
    blocksQueued_ = std::max(1, blocksQueued);
    // A run starts at the next sample the node renders, so a key's tone is
    // heard as soon as the node can play it. The caller is let go early
    // instead: its next tone must be queued before the node renders the
    // closing fade of the current one, and the node renders up to
    // `blocksAtOnce` blocks in one go, ahead of what it plays.
    const double renderedAhead = static_cast<double>(std::max(1, blocksAtOnce)) * blockSamples / synth_->sampleRate();
    callerAhead_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        std::chrono::duration<double>(kCallerLateness).count() + SpeakerSynth::kFadeSeconds + renderedAhead +
        kLatencyMarginSeconds));
}

WebSpeaker::Clock::time_point WebSpeaker::queue(double frequencyHz, double durationTicks, Clock::time_point now) {
    if (!std::isfinite(durationTicks) || durationTicks <= 0) {
        return now;
    }
    const ToneTimeline::Placed placed = timeline_.place(durationTicks, now);
    if (running_) {
        if (placed.startsRun) {
            synth_->startRun(0);
        }
        synth_->addTone(frequencyHz, durationTicks);
        gzAudioWake();
        return placed.end - callerAhead_;
    }
    return placed.end;
}

WebSpeaker::Clock::duration WebSpeaker::playOut() const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(blocksQueued_) * static_cast<double>(blockSamples_) / SpeakerSynth::kDefaultSampleRate));
}

void WebSpeaker::render(std::int16_t* out, int count) {
    if (synth_ == nullptr || count <= 0) {
        std::fill(out, out + std::max(count, 0), std::int16_t{0});
        return;
    }
    synth_->render(out, static_cast<std::size_t>(count));
}

}  // namespace gz

extern "C" {

EMSCRIPTEN_KEEPALIVE void gzorb_speaker_render(void* speaker, std::int16_t* out, int count) {
    static_cast<gz::WebSpeaker*>(speaker)->render(out, count);
}

EMSCRIPTEN_KEEPALIVE int gzorb_speaker_idle(void* speaker) {
    return static_cast<gz::WebSpeaker*>(speaker)->idle() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void gzorb_speaker_state(void* speaker, int running, int blockSamples, int blocksAtOnce,
                                              int blocksQueued) {
    static_cast<gz::WebSpeaker*>(speaker)->setRunning(running != 0, blockSamples, blocksAtOnce, blocksQueued);
}
}
