// A playback stream straight to a PulseAudio server (or one that speaks its
// protocol), for what SDL's own driver cannot do: pause the stream without
// closing it, so that a stream kept open between tones is neither played
// nor opened again, and change how much the server holds while the stream
// plays (see OutputLead).
#pragma once

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/output_lead.h"

namespace gz {

class PulseOutput {
public:
    using Clock = std::chrono::steady_clock;
    // Renders `count` samples; called on the stream's thread with the lock
    // held.
    using Render = void (*)(void* owner, std::int16_t* out, std::size_t count);

    static constexpr int kSampleRate = 48000;
    // The least and most the server is asked to hold, and the most it is
    // asked for at a time: 8 ms, 85 ms and 1.3 ms at 48 kHz. The server
    // keeps about half the lead in its sink, less two requests: the sink
    // then wakes every 2.7 ms at the least, where a lead of 5.3 ms would
    // have it wake every half millisecond, paused streams or not.
    static constexpr std::int64_t kLeastLeadSamples = 384;
    static constexpr std::int64_t kMostLeadSamples = 4096;
    static constexpr std::int64_t kRequestSamples = 64;
    // How long after opening a stream its running dry says nothing.
    static constexpr Clock::duration kSettle = std::chrono::seconds(3);

    // Connects to the server the environment names (the user's by
    // default), without starting one; nullptr, and the reason in `why`,
    // when there is none within a moment.
    static std::unique_ptr<PulseOutput> connect(const std::string& name, Render render, void* owner,
                                                std::string& why);
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Serialises the program's thread against the stream's.
    void lock();
    void unlock();

    // The rest are called with the lock held.

    // Opens the stream, playing: what the owner has queued is rendered at
    // once. False when the server refuses it.
    bool open();
    // Closes the stream; the server forgets it.
    void close();
    bool isOpen() const { return stream_ != nullptr; }
    // The server ended the open stream (it quit or restarted, say).
    bool failed() const;
    // Pausing drops what the server holds (silence, when the caller waited
    // for the sound to be heard) and stops its requests; the server idles.
    void pause();
    // Plays on, with nothing held: what is rendered next is heard next.
    void resume();
    bool paused() const { return paused_; }
    // The most the stream is handed at once (what the server holds when
    // full, at most the lead asked for: one given up is still granted for
    // a moment), and the most the server asks for at a time.
    std::int64_t leadSamples() const { return std::min(grantedLead_, lead_.samples()); }
    std::int64_t requestSamples() const { return kRequestSamples; }
    // Streams opened so far.
    int opens() const { return opens_; }
    // When the last block was handed to the server.
    Clock::time_point lastWrite() const { return lastWrite_; }

private:
    PulseOutput(Render render, void* owner) : render_(render), owner_(owner) {}
    static void contextState(pa_context* context, void* self);
    static void streamState(pa_stream* stream, void* self);
    static void write(pa_stream* stream, std::size_t bytes, void* self);
    static void underflow(pa_stream* stream, void* self);
    static void attributesChanged(pa_stream* stream, void* self);
    void fill(std::size_t bytes);
    void askForLead();
    void readGrantedLead();

    Render render_;
    void* owner_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool paused_ = false;
    bool prioritySet_ = false;
    int opens_ = 0;
    std::int64_t grantedLead_ = kLeastLeadSamples;
    Clock::time_point lastWrite_{};
    Clock::time_point openedAt_{};
    OutputLead lead_{kLeastLeadSamples, kMostLeadSamples, kSampleRate};
};

}  // namespace gz
