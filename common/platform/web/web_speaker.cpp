#include "platform/web/web_speaker.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace gz {

namespace {

// While sound plays, a caller goes on this long before its tone's end, so
// that the next tone of a run is queued before the run has played out; a
// run still lasts the sum of its tones.
constexpr auto kCallerAhead = std::chrono::milliseconds(12);
// How late a caller may come after a tone's end and still continue its
// run: the browser runs its own work between the program's turns, which
// on a loaded machine can hold the program up for a frame or so, less the
// head start above. Every millisecond here is one more from a key to its
// sound.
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
    // The next tone of a run must be queued before the node renders the
    // closing fade of the current one: the node renders up to
    // `blocksAtOnce` blocks in one go, and the caller may be as late as
    // the join tolerance.
    const double joinSeconds = std::chrono::duration<double>(kJoinTolerance).count();
    const double needed = joinSeconds + SpeakerSynth::kFadeSeconds +
                          static_cast<double>(std::max(1, blocksAtOnce)) * blockSamples / synth_->sampleRate() +
                          kLatencyMarginSeconds;
    leadInSamples_ = std::llround(needed * synth_->sampleRate());
    lastFill_ = Clock::now();
}

WebSpeaker::Clock::time_point WebSpeaker::queue(double frequencyHz, double durationTicks, Clock::time_point now) {
    if (!std::isfinite(durationTicks) || durationTicks <= 0) {
        return now;
    }
    const ToneTimeline::Placed placed = timeline_.place(durationTicks, now);
    if (running_) {
        if (placed.startsRun) {
            synth_->startRun(newRunDelaySamples(leadInSamples_, lastFill_, now, synth_->sampleRate(), blockSamples_));
        }
        synth_->addTone(frequencyHz, durationTicks);
        gzAudioWake();
        return placed.end - kCallerAhead;
    }
    return placed.end;
}

WebSpeaker::Clock::duration WebSpeaker::playOut() const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(blocksQueued_) * static_cast<double>(blockSamples_) / SpeakerSynth::kDefaultSampleRate));
}

void WebSpeaker::render(std::int16_t* out, int count) {
    lastFill_ = Clock::now();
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
