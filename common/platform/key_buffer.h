// The PC BIOS's key buffer as a host keyboard fills it: first in, first
// out, 15 entries, further keys dropped while it is full. Pure code, shared
// by the backends that translate real key events.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace gz {

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;

    // Enters a key text; a full buffer drops it, as the BIOS did.
    void push(std::string key) {
        if (keys_.size() < kCapacity) {
            keys_.push_back(std::move(key));
        }
    }
    // The oldest key text, or "" when none waits.
    std::string read() {
        if (keys_.empty()) {
            return "";
        }
        std::string key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }
    std::size_t size() const { return keys_.size(); }
    // The key texts waiting, oldest first, without reading them.
    std::vector<std::string> waiting() const { return {keys_.begin(), keys_.end()}; }

private:
    std::deque<std::string> keys_;
};

}  // namespace gz
