// Whether the host's file system can store a file under a name, beyond the
// rules every system shares (see Files::isPlainName).
#pragma once

#include <string>

namespace gz {

bool systemCanStoreName(const std::string& name);

}  // namespace gz
