// The PC speaker as a sound source: timed tones in, signed 16-bit mono
// samples out. Pure code with no host dependency; the real backend feeds it
// from the program's sound() calls and pulls samples from its audio thread,
// tests render it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gz {

// The frequency the PC's timer chip makes when asked for frequencyHz:
// 1193182 / round(1193182 / f). 0 when it makes none: below 19 Hz (the
// divisor would not fit the chip's 16-bit counter), a divisor of 0, or not
// a number.
double timerChipFrequency(double frequencyHz);

// Renders runs of back-to-back tones as a band-limited square wave:
// - the boundaries of a run's tones come from the running sum of their
//   durations in clock ticks, so per-tone rounding never accumulates;
// - tones within a run follow each other without gaps and without a jump
//   in the wave's phase;
// - the wave is the sum of its odd harmonics below the output's usable band,
//   so nothing folds back; a tone above a third of that band is a pure sine;
// - a short fade opens a tone that follows silence and closes one that is
//   followed by silence, inside the tone's own span, so starts and stops
//   do not click and durations stay exact;
// - a tone the timer chip cannot make is silence of the same length.
// Not thread-safe: the owner serialises addTone()/startRun() against
// render(). render() never allocates while fewer tones are queued than
// have been queued at once before.
class SpeakerSynth {
public:
    static constexpr int kDefaultSampleRate = 48000;
    // Peak of the square wave's flat parts, in sample units: about a fifth
    // of full scale, a moderate volume that leaves room for the ripple at
    // its edges.
    static constexpr double kAmplitude = 6000.0;
    // Length of the fades at starts after silence and stops before it.
    static constexpr double kFadeSeconds = 0.0015;

    explicit SpeakerSynth(int sampleRate = kDefaultSampleRate);

    int sampleRate() const { return sampleRate_; }
    // Index of the next sample render() produces.
    std::int64_t position() const { return position_; }

    // Opens a new run whose first tone begins delaySamples after position(),
    // or where the previous run ends if that is later.
    void startRun(std::int64_t delaySamples);
    // Appends a tone to the open run (opening one at position() when none
    // is open). A tone whose start has already been rendered, because its
    // producer came late, moves the rest of the run to start now.
    void addTone(double frequencyHz, double durationTicks);
    // Sample index where the last queued tone ends (position() when none).
    std::int64_t queuedEnd() const;
    // True when nothing is queued or sounding.
    bool idle() const;

    void render(std::int16_t* out, std::size_t count);

private:
    struct Segment {
        std::int64_t start;
        std::int64_t end;
        double frequencyHz;  // 0: silence
    };

    void enter(const Segment& segment, bool continuous);
    void seedOscillators();
    bool followedBySound(std::size_t index) const;
    void renderSpan(std::int16_t* out, std::int64_t count, const Segment& segment);

    int sampleRate_;
    double samplesPerTick_;
    double bandLimitHz_;
    int fadeSamples_;

    std::int64_t position_ = 0;
    std::vector<Segment> queue_;
    std::size_t head_ = 0;
    bool runOpen_ = false;
    std::int64_t runStart_ = 0;
    double runTicks_ = 0;
    std::int64_t lastEnd_ = 0;

    // The segment being played and the oscillator state.
    bool playing_ = false;  // a segment is entered and sounding
    std::int64_t playingEnd_ = 0;
    double frequencyHz_ = 0;
    double phase_ = 0;  // of the fundamental, in cycles [0, 1)
    double phaseStep_ = 0;
    bool fadingIn_ = false;
    std::int64_t fadeInStart_ = 0;
    bool stopping_ = false;  // closing fade decided for this segment
    std::vector<double> sine_, cosine_, stepCos_, stepSin_, weight_;
};

}  // namespace gz
