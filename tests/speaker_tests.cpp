#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/platform.h"
#include "platform/speaker.h"
#include "platform/tone_timeline.h"

namespace gz {
namespace {

constexpr int kRate = SpeakerSynth::kDefaultSampleRate;

struct Tone {
    double hz;
    double ticks;
};

// Renders one run of back-to-back tones starting at sample 0, followed by
// `tailSamples` of whatever comes after, in blocks of an audio callback's
// size so block boundaries fall inside tones.
std::vector<std::int16_t> renderRun(const std::vector<Tone>& tones, std::size_t tailSamples = 2000) {
    SpeakerSynth synth;
    synth.startRun(0);
    for (const Tone& t : tones) {
        synth.addTone(t.hz, t.ticks);
    }
    std::vector<std::int16_t> out(static_cast<std::size_t>(synth.queuedEnd()) + tailSamples);
    for (std::size_t at = 0; at < out.size(); at += 512) {
        synth.render(out.data() + at, std::min<std::size_t>(512, out.size() - at));
    }
    return out;
}

std::ptrdiff_t firstSound(const std::vector<std::int16_t>& s) {
    return std::find_if(s.begin(), s.end(), [](std::int16_t v) { return v != 0; }) - s.begin();
}

std::ptrdiff_t lastSound(const std::vector<std::int16_t>& s) {
    auto it = std::find_if(s.rbegin(), s.rend(), [](std::int16_t v) { return v != 0; });
    return static_cast<std::ptrdiff_t>(s.rend() - it) - 1;
}

int maxStep(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from + 1; i < to && i < s.size(); ++i) {
        most = std::max(most, std::abs(s[i] - s[i - 1]));
    }
    return most;
}

// Times of the rising zero crossings, interpolated between samples.
std::vector<double> risingCrossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    std::vector<double> times;
    for (std::size_t i = from; i + 1 < to; ++i) {
        if (s[i] < 0 && s[i + 1] >= 0) {
            times.push_back(static_cast<double>(i) + s[i] / static_cast<double>(s[i] - s[i + 1]));
        }
    }
    return times;
}

double samplesOf(double ticks) { return ticks * kTickSeconds * kRate; }

TEST(Speaker, RunningSumKeepsManyShortTonesExact) {
    // 190 tones of a tenth of a tick: rounding each to whole samples would
    // be 67 samples (1.4 ms) long; the run must last 1.0436 s.
    const std::vector<std::int16_t> s = renderRun(std::vector<Tone>(190, {100, 0.1}));
    const double expected = 190 * 0.1 * kTickSeconds * kRate;
    ASSERT_NEAR(expected / kRate, 1.0436, 0.00005);
    EXPECT_LE(firstSound(s), 1);
    EXPECT_NEAR(static_cast<double>(lastSound(s) + 1), expected, 1.0);
}

TEST(Speaker, SilentTonesKeepTheirLength) {
    // Frequencies the timer chip cannot make are pauses of the same length:
    // the tone after them starts exactly where the sum of durations says.
    for (double hz : {0.0, 10.0, 18.9, -5.0, 3e6, std::nan("")}) {
        const std::vector<std::int16_t> s = renderRun({{hz, 0.75}, {100, 1}});
        EXPECT_NEAR(static_cast<double>(firstSound(s)), samplesOf(0.75), 1.5) << hz;
        EXPECT_NEAR(static_cast<double>(lastSound(s) + 1), samplesOf(1.75), 1.0) << hz;
    }
}

TEST(Speaker, PeriodIsTheTimerChipsDivisor) {
    struct Case {
        double hz;
        double divisor;  // timer counts per period
    };
    for (Case c : {Case{440, 2712}, Case{50, 23864}, Case{1000, 1193}, Case{9000, 133}}) {
        const std::vector<std::int16_t> s = renderRun({{c.hz, 20}});
        const std::vector<double> t = risingCrossings(s, 200, static_cast<std::size_t>(samplesOf(20)) - 200);
        ASSERT_GT(t.size(), 10u) << c.hz;
        const double periodSamples = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
        const double counts = periodSamples / kRate * kTimerInputHz;
        EXPECT_NEAR(counts, c.divisor, c.divisor * 0.0005) << c.hz;
    }
}

TEST(Speaker, BackToBackTonesKeepPhaseAndLevel) {
    // Ten tones of the same pitch sound as one: the zero crossings stay on
    // one grid across every boundary (no phase jump) ...
    const std::vector<std::int16_t> same = renderRun(std::vector<Tone>(10, {440, 0.3}));
    const std::vector<double> t = risingCrossings(same, 0, static_cast<std::size_t>(samplesOf(3)));
    ASSERT_GT(t.size(), 50u);
    const double period = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
    for (double crossing : t) {
        const double cycles = (crossing - t.front()) / period;
        EXPECT_NEAR(cycles, std::round(cycles), 0.01);
    }
    // ... and at changes of pitch the level does not dip (no fade between
    // joined tones) and no step exceeds the waves' own edges.
    const std::vector<Tone> tones = {{300, 0.5}, {1200, 0.5}, {90, 0.5}, {5000, 0.5}, {700, 0.5}};
    const std::vector<std::int16_t> s = renderRun(tones);
    int ownEdges = 0;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const auto from = static_cast<std::size_t>(samplesOf(0.5 * i + 0.1));
        const auto to = static_cast<std::size_t>(samplesOf(0.5 * i + 0.4));
        ownEdges = std::max(ownEdges, maxStep(s, from, to));
    }
    for (std::size_t i = 1; i < tones.size(); ++i) {
        const auto boundary = static_cast<std::size_t>(samplesOf(0.5 * i));
        EXPECT_LE(maxStep(s, boundary - 100, boundary + 100), ownEdges) << i;
        int peak = 0;
        for (std::size_t k = boundary - 30; k < boundary + 30; ++k) {
            peak = std::max(peak, std::abs(static_cast<int>(s[k])));
        }
        // Within 30 samples of the join every one of these waves nears its
        // crest; a fade to silence would pull that far below.
        EXPECT_GT(peak, 0.6 * SpeakerSynth::kAmplitude) << i;
    }
}

TEST(Speaker, StartsAndStopsFadeFromAndToSilence) {
    for (double hz : {100.0, 1000.0, 5000.0}) {
        for (double ticks : {0.05, 0.3, 1.0}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, " << ticks << " ticks");
            const std::vector<std::int16_t> s = renderRun({{hz, ticks}});
            const std::ptrdiff_t first = firstSound(s);
            const std::ptrdiff_t last = lastSound(s);
            ASSERT_LT(first, last);
            int edge = 0;
            int opening = 0;
            int closing = 0;
            for (std::ptrdiff_t i = first; i <= last; ++i) {
                const int v = std::abs(static_cast<int>(s[i]));
                edge = std::max(edge, i > 0 ? std::abs(s[i] - s[i - 1]) : 0);
                if (i < first + 8) {
                    opening = std::max(opening, v);
                }
                if (i > last - 8) {
                    closing = std::max(closing, v);
                }
            }
            // An unfaded start or stop reaches the wave's crest within a few
            // samples; a faded one is still near zero there.
            EXPECT_LT(opening, 0.2 * SpeakerSynth::kAmplitude);
            EXPECT_LT(closing, 0.2 * SpeakerSynth::kAmplitude);
            EXPECT_LE(maxStep(s, 0, s.size()), edge);
        }
    }
}

// Energy of a Hann-windowed block in the DFT bins within `halfWidthHz` of
// `hz` and outside them.
struct BandSplit {
    double inBand = 0;
    double outOfBand = 0;
};

BandSplit splitEnergy(const std::vector<std::int16_t>& s, std::size_t from, std::size_t length, double hz,
                      double halfWidthHz) {
    std::vector<double> x(length);
    for (std::size_t i = 0; i < length; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (length - 1));
        x[i] = w * s[from + i];
    }
    BandSplit split;
    for (std::size_t bin = 1; bin < length / 2; ++bin) {
        double re = 0;
        double im = 0;
        const double step = 2 * std::numbers::pi * bin / length;
        for (std::size_t i = 0; i < length; ++i) {
            re += x[i] * std::cos(step * i);
            im -= x[i] * std::sin(step * i);
        }
        const double binHz = static_cast<double>(bin) * kRate / length;
        (std::abs(binHz - hz) <= halfWidthHz ? split.inBand : split.outOfBand) += re * re + im * im;
    }
    return split;
}

TEST(Speaker, HighTonesAreBandLimited) {
    // A square wave's third harmonic of 9 or 11 kHz lies above the output's
    // Nyquist limit; drawn naively it folds back as loud alias tones.
    for (double hz : {9000.0, 11000.0}) {
        const std::vector<std::int16_t> s = renderRun({{hz, 1}});
        const BandSplit split = splitEnergy(s, 300, 2048, timerChipFrequency(hz), 200);
        EXPECT_LT(10 * std::log10(split.outOfBand / split.inBand), -40) << hz;
    }
}

TEST(Speaker, LateToneStartsNowAndGapsReopenWithAFade) {
    SpeakerSynth synth;
    std::vector<std::int16_t> out(4000);
    synth.addTone(1000, 0.5);
    synth.render(out.data(), out.size());
    // The run's next tone was due at sample 1318, long rendered: it starts
    // at once instead of being lost or cut short.
    synth.addTone(1000, 0.5);
    EXPECT_EQ(synth.queuedEnd(), 4000 + std::llround(samplesOf(0.5)));
    std::vector<std::int16_t> opening(8);
    synth.render(opening.data(), opening.size());
    for (std::int16_t v : opening) {
        EXPECT_LT(std::abs(v), 0.2 * SpeakerSynth::kAmplitude);
    }
    EXPECT_FALSE(synth.idle());
}

TEST(ToneTimeline, LateCallersWithinTheToleranceJoinTheRunWithoutShiftingIt) {
    using Clock = ToneTimeline::Clock;
    using std::chrono::milliseconds;
    const auto ticks = [](double n) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n * kTickSeconds));
    };
    ToneTimeline timeline(milliseconds(10));
    const Clock::time_point t0{};
    const ToneTimeline::Placed first = timeline.place(0.1, t0);
    EXPECT_TRUE(first.startsRun);
    EXPECT_EQ(first.end, t0 + ticks(0.1));
    // Each caller comes 6 ms after the tone it waited for: the run keeps
    // the sum of the durations, so 190 tones of 0.1 tick end after 19 ticks.
    Clock::time_point end = first.end;
    for (int i = 1; i < 190; ++i) {
        const ToneTimeline::Placed next = timeline.place(0.1, end + milliseconds(6));
        ASSERT_FALSE(next.startsRun) << i;
        end = next.end;
    }
    EXPECT_NEAR(std::chrono::duration<double>(end - t0).count(), 1.0436, 0.0001);
    // Past the tolerance, a new run starts when the call comes.
    const ToneTimeline::Placed late = timeline.place(1, end + milliseconds(11));
    EXPECT_TRUE(late.startsRun);
    EXPECT_EQ(late.end, end + milliseconds(11) + ticks(1));
}

TEST(ToneTimeline, ANewRunWaitsTheLeadInAndTheTimeSinceTheLastPull) {
    const ToneTimeline::Clock::time_point pull{};
    EXPECT_EQ(newRunDelaySamples(1000, pull, pull, 48000, 480), 1000);
    EXPECT_EQ(newRunDelaySamples(1000, pull, pull + std::chrono::milliseconds(5), 48000, 480), 1240);
    // Never more than a block: the next pull is due by then.
    EXPECT_EQ(newRunDelaySamples(1000, pull, pull + std::chrono::milliseconds(50), 48000, 480), 1480);
}

}  // namespace
}  // namespace gz
