/*
 * Turns queued tones into 16-bit samples of a square wave, built from odd sine harmonics below a
 * band limit so that it does not alias. addTone() lays tones and rests as segments on a timeline
 * counted in samples, and render() walks that timeline from position_, writing silence or calling
 * enter() for a new tone and renderSpan() for its samples. Tones that touch keep their phase; next
 * to silence they fade over fadeSamples_ to avoid clicks. Both sides use queue_, head_ and
 * position_ without a lock taken here, so calls from different threads must not overlap.
 */
#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/platform.h"

namespace gz {

namespace {

constexpr double kLowestChipHz = 19.0;
// Harmonics stop well short of the output's Nyquist limit so a host that
// resamples (48 kHz to 44.1 kHz, say) has nothing to fold back either.
constexpr double kBandLimitHz = 20000.0;
// The smaller limit applies: 44100 Hz gives 19845, while 48000 Hz would give 21600 and is held to
// 20000.
constexpr double kBandLimitOfRate = 0.45;

int harmonicCount(double frequencyHz, double bandLimitHz) {
    // A tone at or above the limit keeps its fundamental, so the count is never 0.
    if (frequencyHz >= bandLimitHz) {
        return 1;
    }
    // Odd multiples k = 1, 3, 5, ... with k * f within the band.
    return static_cast<int>(std::floor((bandLimitHz / frequencyHz - 1.0) / 2.0)) + 1;
}

}  // namespace

double timerChipFrequency(double frequencyHz) {
    if (!std::isfinite(frequencyHz) || frequencyHz < kLowestChipHz) {
        return 0;
    }
    const double divisor = std::round(kTimerInputHz / frequencyHz);
    // A frequency above twice the timer's input rounds to divisor 0, which must not be divided by.
    // The result 0 stands for silence.
    if (divisor < 1) {
        return 0;
    }
    return kTimerInputHz / divisor;
}

SpeakerSynth::SpeakerSynth(int sampleRate)
    : sampleRate_(sampleRate),
      samplesPerTick_(kTickSeconds * sampleRate),
      bandLimitHz_(std::min(kBandLimitHz, kBandLimitOfRate * sampleRate)),
      fadeSamples_(std::max(1, static_cast<int>(std::lround(kFadeSeconds * sampleRate)))) {
    // The oscillator banks never grow on the audio thread: room for the
    // lowest tone's harmonics is reserved here.
    const auto most = static_cast<std::size_t>(harmonicCount(kLowestChipHz, bandLimitHz_));
    // With a band limit of 20000 Hz this is 526 entries in each bank, and enter() resizes within
    // that room.
    for (auto* bank : {&sine_, &cosine_, &stepCos_, &stepSin_, &weight_}) {
        bank->reserve(most);
    }
    queue_.reserve(64);
}

void SpeakerSynth::startRun(std::int64_t delaySamples) {
    // A run never starts before what is already queued has ended, so segments cannot overlap; a
    // negative delay counts as none.
    runStart_ = std::max(position_ + std::max<std::int64_t>(0, delaySamples), lastEnd_);
    runTicks_ = 0;
    runOpen_ = true;
}

void SpeakerSynth::addTone(double frequencyHz, double durationTicks) {
    if (!std::isfinite(durationTicks) || durationTicks <= 0) {
        return;
    }
    if (!runOpen_) {
        startRun(0);
    }
    double hz = timerChipFrequency(frequencyHz);
    if (hz >= 0.5 * sampleRate_) {
        hz = 0;  // cannot be represented at this rate; inaudible anyway
    }
    // Both ends are rounded from the run's total ticks, so rounding errors do not add up. At 2.5
    // samples per tick, three one-tick tones end at 3, 5 and 8.
    std::int64_t start = runStart_ + std::llround(runTicks_ * samplesPerTick_);
    runTicks_ += durationTicks;
    std::int64_t end = runStart_ + std::llround(runTicks_ * samplesPerTick_);
    // When playback has already passed the start, the whole run moves later: the tone keeps its
    // length and the following ones stay in step.
    if (start < position_) {
        const std::int64_t late = position_ - start;
        runStart_ += late;
        start += late;
        end += late;
    }
    // A tone too short for one sample is dropped, but its ticks are counted above, so the rest of
    // the run keeps time.
    if (end <= start) {
        return;
    }
    // Finished segments are dropped here rather than on the audio thread,
    // so a long run of tones neither grows the queue nor frees memory there.
    if (head_ > 0 && head_ * 2 >= queue_.size()) {
        // Waiting until half the queue is finished keeps the cost of moving the remainder low.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    queue_.push_back({start, end, hz});
    lastEnd_ = end;
}

std::int64_t SpeakerSynth::queuedEnd() const { return std::max(lastEnd_, position_); }

bool SpeakerSynth::idle() const { return lastEnd_ <= position_; }

// The next segment must begin on the very sample where this one ends and be audible; a gap or a
// rest calls for a fade.
bool SpeakerSynth::followedBySound(std::size_t index) const {
    return index + 1 < queue_.size() && queue_[index + 1].start == queue_[index].end &&
           queue_[index + 1].frequencyHz > 0;
}

void SpeakerSynth::seedOscillators() {
    for (std::size_t i = 0; i < sine_.size(); ++i) {
        const double k = static_cast<double>(2 * i + 1);
        // Dropping the whole turns keeps the angle small and the sine exact for high harmonics.
        const double angle = 2 * std::numbers::pi * std::fmod(k * phase_, 1.0);
        sine_[i] = std::sin(angle);
        cosine_[i] = std::cos(angle);
    }
}

void SpeakerSynth::enter(const Segment& segment, bool continuous) {
    frequencyHz_ = segment.frequencyHz;
    phaseStep_ = frequencyHz_ / sampleRate_;
    // A continuous tone keeps phase_, so the wave does not jump, and a fade-in still under way
    // simply goes on.
    if (!continuous) {
        phase_ = 0;
        fadingIn_ = true;
        fadeInStart_ = segment.start;
    }
    stopping_ = false;
    playing_ = true;
    // Identifies the segment for render(): segments are never empty or overlapping, so no two
    // share an end.
    playingEnd_ = segment.end;
    const auto count = static_cast<std::size_t>(harmonicCount(frequencyHz_, bandLimitHz_));
    for (auto* bank : {&sine_, &cosine_, &stepCos_, &stepSin_, &weight_}) {
        bank->resize(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double k = static_cast<double>(2 * i + 1);
        stepCos_[i] = std::cos(2 * std::numbers::pi * k * phaseStep_);
        stepSin_[i] = std::sin(2 * std::numbers::pi * k * phaseStep_);
        // The Fourier series of a square wave between -1 and 1 has the weights 4 / (pi * k) for
        // odd k.
        weight_[i] = 4.0 / (std::numbers::pi * k);
    }
    seedOscillators();
}

void SpeakerSynth::renderSpan(std::int16_t* out, std::int64_t count, const Segment& segment) {
    // The extra one keeps the ramp off 0 and 1: three fade samples give 1/4, 2/4 and 3/4, and the
    // same backwards at the end.
    const double fadeSpan = fadeSamples_ + 1;
    const std::size_t harmonics = sine_.size();
    for (std::int64_t j = 0; j < count; ++j) {
        const std::int64_t n = position_ + j;
        // Whether this tone stops into silence is decided as late as
        // possible, so a successor queued meanwhile still joins on.
        if (!stopping_ && segment.end - n <= fadeSamples_ && !followedBySound(head_)) {
            // Not taken back once set: a tone queued after this point begins with its own fade-in.
            stopping_ = true;
        }
        double gain = 1.0;
        if (fadingIn_) {
            gain = static_cast<double>(n - fadeInStart_ + 1) / fadeSpan;
            if (gain >= 1.0) {
                gain = 1.0;
                fadingIn_ = false;
            }
        }
        if (stopping_) {
            // In a tone shorter than both fades the lower ramp wins, so the gain turns round
            // without a jump.
            gain = std::min(gain, static_cast<double>(segment.end - n) / fadeSpan);
        }
        double sum = 0;
        for (std::size_t i = 0; i < harmonics; ++i) {
            const double s = sine_[i];
            const double c = cosine_[i];
            sum += weight_[i] * s;
            // Turns each harmonic by its step with the angle sum formulas, which spares a sine
            // call per sample. Both lines need the old s and c.
            sine_[i] = s * stepCos_[i] + c * stepSin_[i];
            cosine_[i] = c * stepCos_[i] - s * stepSin_[i];
        }
        // A single harmonic peaks at 4 / pi, about 1.27, so kAmplitude must leave that much room
        // below 32767.
        out[j] = static_cast<std::int16_t>(std::lround(kAmplitude * gain * sum));
        phase_ += phaseStep_;
        // One subtraction is enough, because addTone() silences tones at half the sample rate or
        // more and the step stays below 0.5.
        if (phase_ >= 1.0) {
            phase_ -= 1.0;
        }
    }
}

void SpeakerSynth::render(std::int16_t* out, std::size_t count) {
    if (playing_) {
        // The recurrences drift slowly; restarting them from the exact phase
        // at every block keeps a long tone clean.
        seedOscillators();
    }
    auto remaining = static_cast<std::int64_t>(count);
    while (remaining > 0) {
        while (head_ < queue_.size() && queue_[head_].end <= position_) {
            ++head_;
        }
        std::int64_t n = remaining;
        if (head_ == queue_.size() || queue_[head_].start > position_ || queue_[head_].frequencyHz == 0) {
            if (head_ < queue_.size()) {
                const Segment& next = queue_[head_];
                // Silence lasts until the next segment starts or, within a rest, until the rest
                // ends.
                n = std::min(n, next.start > position_ ? next.start - position_ : next.end - position_);
            }
            std::fill(out, out + n, std::int16_t{0});
            playing_ = false;
        } else {
            const Segment& segment = queue_[head_];
            if (!playing_ || playingEnd_ != segment.end) {
                // A tone that has begun fading out, or follows silence, starts afresh from phase
                // 0.
                const bool continuous = playing_ && !stopping_ && playingEnd_ == segment.start;
                enter(segment, continuous);
            }
            n = std::min(n, segment.end - position_);
            renderSpan(out, n, segment);
        }
        out += n;
        position_ += n;
        remaining -= n;
    }
}

}  // namespace gz
