// On Windows the sound drivers SDL uses print nothing of their own, so there
// is no chatter to keep off the console.
#include "platform/quiet_stderr.h"

namespace gz {

QuietStderr::QuietStderr() = default;
QuietStderr::~QuietStderr() = default;

}  // namespace gz
