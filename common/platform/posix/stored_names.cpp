// A POSIX file system stores any name but "/" and NUL, which Files refuses
// everywhere.
#include "platform/stored_names.h"

namespace gz {

bool systemCanStoreName(const std::string&) { return true; }

}  // namespace gz
