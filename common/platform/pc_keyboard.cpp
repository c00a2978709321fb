#include "platform/pc_keyboard.h"

#include <utility>

namespace gz {

void Typematic::hold(std::string text, std::uint8_t make, Clock::time_point now) {
    keyboard_.press(text, make);
    text_ = std::move(text);
    repeating_ = make;
    next_ = now + kDelay;
}

void Typematic::letGo(std::uint8_t make) {
    keyboard_.release(make);
    forget(make);
}

void Typematic::repeat(Clock::time_point now) {
    if (repeating_ == 0 || now < next_) {
        return;
    }
    // Another key typed meanwhile showed on the port; the repeat shows the
    // held key again, as the PC's typematic did.
    keyboard_.press(text_, repeating_);
    next_ += kInterval;
    if (next_ <= now) {
        next_ = now + kInterval;
    }
}

}  // namespace gz
