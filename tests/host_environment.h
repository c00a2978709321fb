// Changing the process's environment for a test, on either system.
#pragma once

#include <cstdlib>

namespace gz::test {

inline void setEnv(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

// Windows has no empty variables: setting one to "" removes it.
inline void unsetEnv(const char* name) {
#ifdef _WIN32
    ::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

}  // namespace gz::test
