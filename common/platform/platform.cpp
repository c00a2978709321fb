// The front: what every poll of every backend shares, written once.
#include "platform/platform.h"

#include <cstdio>

#include "platform/termination.h"

namespace gz {

// host_ is declared last, so screen_ and fromHost_ are already built when the host receives
// references to them.
Platform::Platform(std::unique_ptr<Host> host) : host_(std::move(host)) { host_->attach(screen_, fromHost_); }

Platform::~Platform() = default;

void Platform::startPoll(PollKind kind) {
    if (terminationSignal() != 0) {
        throw ProgramTerminated();
    }
    host_->startPoll(kind);
}

std::string Platform::inkey() {
    startPoll(PollKind::Key);
    // Tested after startPoll so that a request the host raises there counts at once. The throw
    // skips both the buffer read and endPoll and leaves the flag set, so the next inkey() throws
    // again unless the request is taken or deferred.
    if (quitRequested_ && !quitDeferred_) {
        throw ProgramEnd();
    }
    std::string key = keyboard_.read();
    const bool found = !key.empty();
    host_->endPoll({PollKind::Key, pacing_.keyRead(found), found});
    return key;
}

std::uint8_t Platform::keyboardPort() {
    startPoll(PollKind::Port);
    const std::uint8_t value = keyboard_.port();
    const bool changed = value != lastPort_;
    lastPort_ = value;
    host_->endPoll({PollKind::Port, pacing_.portRead(value), changed});
    return value;
}

double Platform::timer() {
    startPoll(PollKind::Clock);
    const double value = host_->timeOfDay();
    // lastClock_ starts at -1, which no time of day equals, so the first read counts as changed.
    const bool changed = value != lastClock_;
    lastClock_ = value;
    host_->endPoll({PollKind::Clock, pacing_.clockRead(value), changed});
    return value;
}

bool Platform::takeQuitRequest() {
    startPoll(PollKind::QuitTake);
    host_->endPoll({PollKind::QuitTake, false, false});
    // Read after both halves of the poll, so a request raised during either is returned now.
    const bool was = quitRequested_;
    quitRequested_ = false;
    return was;
}

void Platform::beginClockWatch() {
    // Watches nest: two begins and two ends tell the host just twice, at 0 to 1 and at 1 to 0.
    if (clockWatch_++ == 0) {
        host_->clockWatchChanged(true);
    }
}

void Platform::endClockWatch() {
    // An end without a begin leaves the count at 0.
    if (clockWatch_ > 0 && --clockWatch_ == 0) {
        host_->clockWatchChanged(false);
    }
}

void Platform::setTyping(bool typing) {
    if (typing != typing_) {
        typing_ = typing;
        host_->typingChanged(typing);
    }
}

void Platform::tell(const std::string& line) { std::fprintf(stderr, "%s: %s\n", programName_.c_str(), line.c_str()); }

void Platform::FromHost::saveBeforeEnd() {
    if (front_.saverBeforeEnd_ && !front_.savingBeforeEnd_) {
        // Set before the saver runs, so a call arriving from inside it does nothing.
        front_.savingBeforeEnd_ = true;
        // Whatever the saver throws, it may run again next time.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{front_.savingBeforeEnd_};
        front_.saverBeforeEnd_();
    }
}

}  // namespace gz
