// The desktop speaker's output: how much it lets a sound server hold, and
// its stream to a real PulseAudio server of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/output_lead.h"

#ifdef GZORB_HAVE_PULSE
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "host_environment.h"
#include "platform/sdl/sdl_audio.h"
#include "temp_dir.h"
#endif

namespace gz {
namespace {

using Clock = OutputLead::Clock;
using std::chrono::milliseconds;

// Requests as a PulseAudio server made them: when (microseconds from the
// first), the samples asked for, the lead the server held then.
struct Request {
    int atMicroseconds;
    std::int64_t samples;
    std::int64_t lead;
};

std::int64_t leadAfter(OutputLead& lead, const std::vector<Request>& requests, Clock::time_point start = {}) {
    for (const Request& r : requests) {
        lead.requested(r.samples, r.lead, start + std::chrono::microseconds(r.atMicroseconds));
    }
    return lead.samples();
}

TEST(OutputLead, GrowsOnlyWhenTheStreamCameCloseToRunningDry) {
    struct Case {
        const char* what;
        std::vector<Request> requests;
        std::int64_t lead;
    };
    const std::vector<Case> cases = {
        // A sweep on the options screen of a game under load, then the
        // server's requests 7.7 ms apart instead of 3 (it then reported
        // the stream dry): the second request alone looks harmless.
        {"a late wake, as recorded",
         {{0, 280, 280}, {2744, 144, 280}, {5751, 136, 280}, {8292, 130, 280}, {11332, 146, 280},
          {14376, 134, 280}, {16909, 134, 280}, {19957, 146, 280}, {22960, 134, 280}, {25495, 132, 280},
          {33154, 146, 280}, {33170, 134, 280}},
         384},
        {"on time, as recorded",
         {{0, 280, 280}, {2744, 144, 280}, {5751, 136, 280}, {8292, 130, 280}, {11332, 146, 280},
          {14376, 134, 280}}, 256},
        // All but a quarter asked for (or played) is not yet close enough.
        {"three quarters", {{0, 256, 256}, {4000, 192, 256}}, 256},
        {"all but a fifth", {{0, 256, 256}, {4000, 205, 256}}, 384},
        // A stream just started is empty: its first request says nothing.
        {"first request", {{0, 256, 256}}, 256},
        // Each dip grows the lead by half: 384, 576, 864, then its most.
        {"three dips", {{0, 256, 256}, {10, 256, 256}, {20, 384, 384}, {30, 576, 576}}, 864},
        {"many dips", {{0, 4096, 4096}, {10, 4096, 4096}, {20, 4096, 4096}, {30, 4096, 4096}, {40, 4096, 4096},
                       {50, 4096, 4096}, {60, 4096, 4096}, {70, 4096, 4096}, {80, 4096, 4096}}, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputLead lead(256, 4096, 48000);
        EXPECT_EQ(leadAfter(lead, c.requests), c.lead);
    }
    // A pause between two requests is not a late wake once the stream is
    // started again.
    OutputLead lead(256, 4096, 48000);
    leadAfter(lead, {{0, 256, 256}, {3000, 144, 256}});
    lead.stopped(Clock::time_point{} + milliseconds(3));
    lead.started(Clock::time_point{} + milliseconds(900));
    EXPECT_EQ(leadAfter(lead, {{900000, 256, 256}, {903000, 144, 256}}), 256);
}

TEST(OutputLead, RunningDryDoublesTheLead) {
    OutputLead lead(256, 1024, 48000);
    EXPECT_TRUE(lead.ranDry());
    EXPECT_EQ(lead.samples(), 512);
    EXPECT_TRUE(lead.ranDry());
    EXPECT_FALSE(lead.ranDry());
    EXPECT_EQ(lead.samples(), 1024);
}

// A grown lead halves when the stream starts after having been idle for a
// while, if it never held less than half the lead and a little since; a
// dip, or a start after a shorter pause, keeps it.
TEST(OutputLead, ShrinksWhenTheStreamStartsAfterAnIdleThatFollowedEnoughSound) {
    struct Case {
        const char* what;
        std::int64_t request;  // every 2 ms for a second
        Clock::duration idle;
        std::int64_t lead;
        std::int64_t granted = 1024;  // of the grown lead of 1024
    };
    const std::vector<Case> cases = {
        {"a block at a time, then idle", 96, OutputLead::kIdle, 512},
        {"a block at a time, then a shorter pause", 96, OutputLead::kIdle - milliseconds(10), 1024},
        // Held 1024 - 450 = 574 at worst: half (512) would have been left
        // with 62, under a quarter of itself.
        {"held too little for half", 450, OutputLead::kIdle, 1024},
        {"held just enough for half", 384, OutputLead::kIdle, 512},
        // The server granted half the lead asked for (it keeps the rest in
        // its sink): held 512 - 96 at worst, enough.
        {"granted half, a block at a time", 96, OutputLead::kIdle, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputLead lead(256, 4096, 48000);
        lead.ranDry();
        lead.ranDry();
        ASSERT_EQ(lead.samples(), 1024);
        Clock::time_point now{};
        lead.started(now);
        lead.requested(c.granted, c.granted, now);
        for (const Clock::time_point end = now + std::chrono::seconds(1); now <= end; now += milliseconds(2)) {
            lead.requested(c.request, c.granted, now);
        }
        lead.stopped(now);
        EXPECT_EQ(lead.started(now + c.idle), c.lead != 1024);
        EXPECT_EQ(lead.samples(), c.lead);
    }
    // No sound since the lead grew: nothing says a smaller one would do.
    OutputLead lead(256, 4096, 48000);
    lead.ranDry();
    lead.stopped(Clock::time_point{});
    EXPECT_FALSE(lead.started(Clock::time_point{} + 10 * OutputLead::kIdle));
    // Never below the least.
    OutputLead least(256, 4096, 48000);
    leadAfter(least, {{0, 256, 256}, {3000, 128, 256}});
    least.stopped(Clock::time_point{});
    EXPECT_FALSE(least.started(Clock::time_point{} + 2 * OutputLead::kIdle));
    EXPECT_EQ(least.samples(), 256);
}

#ifdef GZORB_HAVE_PULSE

// A PulseAudio server of the test's own, as a desktop runs one: a null sink
// that rests when idle, clients on a private socket. Skips without one.
class PulseServer : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v pulseaudio >/dev/null 2>&1 && command -v pactl >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "no pulseaudio here (scripts/install-deps --test)";
        }
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_SERVER", "SDL_AUDIODRIVER"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        const std::string run = dir_.path() + "/run";
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        test::setEnv("HOME", dir_.path().c_str());
        test::setEnv("XDG_RUNTIME_DIR", run.c_str());
        test::setEnv("PULSE_RUNTIME_PATH", run.c_str());
        test::unsetEnv("PULSE_SERVER");
        test::unsetEnv("SDL_AUDIODRIVER");
        socket_ = run + "/native";
        const std::string start = "pulseaudio -n -D --exit-idle-time=-1 --use-pid-file=yes --log-target=file:" +
                                  run + "/log '--load=module-null-sink sink_name=rec rate=48000' "
                                        "'--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                                  socket_ + "' --load=module-suspend-on-idle";
        ASSERT_EQ(std::system(start.c_str()), 0);
        std::ifstream pidFile(run + "/pid");
        pidFile >> pid_;
        test::setEnv("PULSE_SERVER", ("unix:" + socket_).c_str());
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
        }
        for (const auto& [name, value] : saved_) {
            if (value) {
                test::setEnv(name.c_str(), value->c_str());
            } else {
                test::unsetEnv(name.c_str());
            }
        }
    }
    // The server's own account of the streams playing into it.
    static std::string sinkInputs() { return pactl("list sink-inputs"); }
    static std::string pactl(const std::string& what) {
        std::string text;
        if (FILE* p = ::popen(("pactl " + what + " 2>&1").c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) {
                text.append(buffer, n);
            }
            ::pclose(p);
        }
        return text;
    }
    // How long the sink sleeps between the times it plays, as configured.
    static long sinkLatencyMicroseconds() {
        const std::string text = pactl("list sinks");
        const auto at = text.find("configured ");
        return at == std::string::npos ? -1 : std::stol(text.substr(at + 11));
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    test::TempDir dir_;
    std::string socket_;
    pid_t pid_ = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A game's falls, a second apart, and a silence of the time SDL's device
// would close after: one stream for all of it, paused in the server
// between the sounds so that the server rests.
TEST_F(PulseServer, FallsShareOneStreamThatIsPausedBetweenThem) {
    SdlSpeaker speaker(false, "gzorb-test");
    ASSERT_FALSE(speaker.muted());
    // The program waits at a screen; an idle null sink may take up to two
    // seconds to start a new stream.
    const auto waitFor = [&](Clock::duration wait) {
        for (const auto until = Clock::now() + wait; Clock::now() < until;) {
            speaker.rest(Clock::now());
            std::this_thread::sleep_for(milliseconds(5));
        }
    };
    for (const Clock::duration silence : std::vector<Clock::duration>{milliseconds(1000), milliseconds(1000), SdlSpeaker::kRestAfter}) {
        SCOPED_TRACE("after " + std::to_string(std::chrono::duration<double>(silence).count()) + " s");
        const Clock::time_point begin = Clock::now();
        std::this_thread::sleep_until(speaker.queue(100, 0.2, begin));
        EXPECT_FALSE(speaker.resting());
        waitFor(milliseconds(100));
        for (const auto until = Clock::now() + std::chrono::seconds(3); !speaker.resting() && Clock::now() < until;) {
            waitFor(milliseconds(10));
        }
        EXPECT_TRUE(speaker.resting());
        const std::string inputs = sinkInputs();
        EXPECT_EQ(count(inputs, "Sink Input #"), 1) << inputs;
        EXPECT_EQ(count(inputs, "Corked: yes"), 1) << inputs;
        waitFor(begin + silence - Clock::now());
    }
    EXPECT_EQ(speaker.deviceOpens(), 1);
    // The next tone plays at once in the same stream. The sink then wakes
    // every few milliseconds, not every half millisecond as it does for a
    // stream that asks for the least it may hold. (How long it may sleep
    // has no bound here: on a loaded machine, a sanitizer build's, the lead
    // grows as it is meant to, and the sink's sleep with it.)
    speaker.queue(440, 2, Clock::now());
    EXPECT_FALSE(speaker.resting());
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(count(sinkInputs(), "Corked: no"), 1);
    EXPECT_GE(sinkLatencyMicroseconds(), 2000);
    EXPECT_EQ(speaker.deviceOpens(), 1);
}

#endif

}  // namespace
}  // namespace gz
