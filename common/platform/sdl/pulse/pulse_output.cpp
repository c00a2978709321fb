#include "platform/sdl/pulse/pulse_output.h"

#include <SDL.h>

#include <thread>

namespace gz {

namespace {

// How long a local server may take to accept a connection or a stream.
constexpr auto kAnswerWithin = std::chrono::seconds(2);

pa_buffer_attr attributesFor(std::int64_t leadSamples) {
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(leadSamples * 2);
    // Playing starts, also after running dry, as soon as one request's
    // worth is there rather than the whole lead.
    attr.prebuf = static_cast<std::uint32_t>(PulseOutput::kRequestSamples * 2);
    attr.minreq = static_cast<std::uint32_t>(PulseOutput::kRequestSamples * 2);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    return attr;
}

void forget(pa_operation* op) {
    if (op != nullptr) {
        pa_operation_unref(op);
    }
}

}  // namespace

std::unique_ptr<PulseOutput> PulseOutput::connect(const std::string& name, Render render, void* owner,
                                                  std::string& why) {
    std::unique_ptr<PulseOutput> out(new PulseOutput(render, owner));
    out->loop_ = pa_threaded_mainloop_new();
    if (out->loop_ == nullptr) {
        why = "no PulseAudio main loop";
        return nullptr;
    }
    out->context_ = pa_context_new(pa_threaded_mainloop_get_api(out->loop_), name.c_str());
    if (out->context_ == nullptr) {
        why = "no PulseAudio context";
        return nullptr;
    }
    pa_context_set_state_callback(out->context_, &PulseOutput::contextState, out.get());
    if (pa_context_connect(out->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        why = pa_strerror(pa_context_errno(out->context_));
        return nullptr;
    }
    if (pa_threaded_mainloop_start(out->loop_) < 0) {
        why = "the PulseAudio main loop did not start";
        return nullptr;
    }
    const Clock::time_point limit = Clock::now() + kAnswerWithin;
    out->lock();
    pa_context_state_t state = pa_context_get_state(out->context_);
    while (PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY && Clock::now() < limit) {
        out->unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        out->lock();
        state = pa_context_get_state(out->context_);
    }
    if (state != PA_CONTEXT_READY) {
        why = PA_CONTEXT_IS_GOOD(state) ? "the sound server did not answer" : pa_strerror(pa_context_errno(out->context_));
        out->unlock();
        return nullptr;
    }
    out->unlock();
    return out;
}

PulseOutput::~PulseOutput() {
    if (loop_ != nullptr) {
        pa_threaded_mainloop_stop(loop_);
    }
    if (stream_ != nullptr) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_ != nullptr) {
        pa_threaded_mainloop_free(loop_);
    }
}

void PulseOutput::lock() { pa_threaded_mainloop_lock(loop_); }

void PulseOutput::unlock() { pa_threaded_mainloop_unlock(loop_); }

void PulseOutput::contextState(pa_context* /*context*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::streamState(pa_stream* /*stream*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

bool PulseOutput::failed() const { return stream_ != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); }

bool PulseOutput::open() {
    if (stream_ != nullptr) {
        return true;
    }
    const pa_sample_spec spec{PA_SAMPLE_S16NE, kSampleRate, 1};
    stream_ = pa_stream_new(context_, "speaker", &spec, nullptr);
    if (stream_ == nullptr) {
        return false;
    }
    pa_stream_set_state_callback(stream_, &PulseOutput::streamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::write, this);
    pa_stream_set_underflow_callback(stream_, &PulseOutput::underflow, this);
    pa_stream_set_buffer_attr_callback(stream_, &PulseOutput::attributesChanged, this);
    const pa_buffer_attr attr = attributesFor(lead_.samples());
    // Not started paused: a server's null sink then takes up to two
    // seconds, its idle wake, to start playing.
    paused_ = false;
    lead_.started(Clock::now());
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    bool ready = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) == 0;
    const Clock::time_point limit = Clock::now() + kAnswerWithin;
    pa_stream_state_t state = pa_stream_get_state(stream_);
    while (ready && state != PA_STREAM_READY && PA_STREAM_IS_GOOD(state) && Clock::now() < limit) {
        unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        lock();
        state = pa_stream_get_state(stream_);
    }
    ready = ready && state == PA_STREAM_READY;
    if (!ready) {
        close();
        return false;
    }
    readGrantedLead();
    ++opens_;
    openedAt_ = Clock::now();
    return true;
}

void PulseOutput::close() {
    if (stream_ == nullptr) {
        return;
    }
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_buffer_attr_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    paused_ = false;
}

void PulseOutput::pause() {
    if (stream_ == nullptr || paused_) {
        return;
    }
    paused_ = true;
    lead_.stopped(Clock::now());
    forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    forget(pa_stream_flush(stream_, nullptr, nullptr));
}

void PulseOutput::resume() {
    if (stream_ == nullptr || !paused_) {
        return;
    }
    paused_ = false;
    // A quiet moment: the lead may shrink now without breaking a sound.
    if (lead_.started(Clock::now())) {
        askForLead();
    }
    forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
    // What the server asked for while paused was not written; it asks no
    // more until it is.
    const std::size_t pending = pa_stream_writable_size(stream_);
    if (pending != static_cast<std::size_t>(-1) && pending > 0) {
        fill(pending);
    }
}

void PulseOutput::write(pa_stream* /*stream*/, std::size_t bytes, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    if (!out->prioritySet_) {
        // The stream's thread is the audio thread here: as high as the
        // system lets this user set it (without rtkit or a nice limit, no
        // higher than any other).
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
        out->prioritySet_ = true;
    }
    if (!out->paused_) {
        out->fill(bytes);
    }
}

void PulseOutput::fill(std::size_t bytes) {
    const Clock::time_point now = Clock::now();
    if (lead_.requested(static_cast<std::int64_t>(bytes / 2), grantedLead_, now)) {
        askForLead();
    }
    // A request made for a larger lead than the one now asked for (a
    // resumed stream's, say) is answered with no more than the new one:
    // what is rendered at once sets how far ahead of a new tone the synth
    // may get.
    bytes = std::min(bytes, static_cast<std::size_t>(leadSamples()) * 2);
    while (bytes > 0) {
        void* data = nullptr;
        std::size_t n = bytes;
        if (pa_stream_begin_write(stream_, &data, &n) < 0 || data == nullptr) {
            break;
        }
        n &= ~static_cast<std::size_t>(1);
        if (n == 0) {
            pa_stream_cancel_write(stream_);
            break;
        }
        render_(owner_, static_cast<std::int16_t*>(data), n / 2);
        if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            break;
        }
        bytes -= n;
    }
    lastWrite_ = now;
}

void PulseOutput::underflow(pa_stream* /*stream*/, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    // A new stream on a null sink that slept starts with a wake that plays
    // up to two seconds at once: that is no sign of a busy machine.
    if (out->paused_ || Clock::now() - out->openedAt_ < kSettle) {
        return;
    }
    if (out->lead_.ranDry()) {
        out->askForLead();
    }
}

void PulseOutput::askForLead() {
    const pa_buffer_attr attr = attributesFor(lead_.samples());
    forget(pa_stream_set_buffer_attr(
        stream_, &attr, [](pa_stream*, int, void* self) { static_cast<PulseOutput*>(self)->readGrantedLead(); },
        this));
}

void PulseOutput::attributesChanged(pa_stream* /*stream*/, void* self) {
    static_cast<PulseOutput*>(self)->readGrantedLead();
}

void PulseOutput::readGrantedLead() {
    if (stream_ == nullptr) {
        return;
    }
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
    if (attr != nullptr && attr->tlength != static_cast<std::uint32_t>(-1)) {
        grantedLead_ = attr->tlength / 2;
    }
}

}  // namespace gz
