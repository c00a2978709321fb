// The PC speaker in the browser: the program's side keeps the tones'
// timeline on the wall clock, the page's audio node pulls samples of the
// same runs from SpeakerSynth a constant latency later. The browser plays
// sound only after the user's first key or click; until the audio node
// runs, tones keep their timeline and make no sound, as when muted.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/speaker.h"
#include "platform/tone_timeline.h"

namespace gz {

class WebSpeaker {
public:
    using Clock = std::chrono::steady_clock;

    // Asks the page for an audio node at SpeakerSynth's default rate unless
    // `mute`.
    explicit WebSpeaker(bool mute);
    ~WebSpeaker();
    WebSpeaker(const WebSpeaker&) = delete;
    WebSpeaker& operator=(const WebSpeaker&) = delete;

    // Queues a tone and returns the moment the caller may go on: when it
    // has played in the program's timeline, or while sound plays some tens
    // of milliseconds before, so the next tone of a run is in time. The
    // first tone of a run is heard as soon as the node can play it. A call
    // within a few milliseconds of the previous tone's end continues its
    // run exactly where that tone ended, so a run lasts the sum of its
    // durations whatever the caller's own delays.
    Clock::time_point queue(double frequencyHz, double durationTicks, Clock::time_point now);

    // True while queued tones are still to be rendered by a running node.
    bool sounding() const { return running_ && !synth_->idle(); }
    // How long the node takes to play what it has rendered.
    Clock::duration playOut() const;

    // ---- Called by the page's audio node --------------------------------
    // The node started (or stopped) playing, with `blockSamples` per pull,
    // up to `blocksAtOnce` pulls made in one go and `blocksQueued` pulls
    // rendered before they are heard.
    void setRunning(bool running, int blockSamples, int blocksAtOnce, int blocksQueued);
    // Fills `out` with the next `count` samples.
    void render(std::int16_t* out, int count);
    // True when every queued tone has been rendered: a node may rest
    // until the next tone is queued.
    bool idle() const { return synth_ == nullptr || synth_->idle(); }

private:
    bool mute_;
    bool running_ = false;
    std::unique_ptr<SpeakerSynth> synth_;
    Clock::duration callerAhead_{0};
    std::int64_t blockSamples_ = 0;
    int blocksQueued_ = 2;
    ToneTimeline timeline_;
};

}  // namespace gz
