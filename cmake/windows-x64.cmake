# Cross-building for 64-bit Windows with Debian's mingw-w64. The -posix
# compilers use the posix thread model: with the default win32 model the
# standard library has no std::mutex or std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GZORB_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GZORB_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GZORB_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${GZORB_MINGW}-windres)
set(CMAKE_STRIP ${GZORB_MINGW}-strip)
# The libraries built for Windows (see scripts/windows-deps) and mingw's own.
set(GZORB_WINDOWS_PREFIX "" CACHE PATH "where the Windows builds of SDL2, libpng and the test libraries are")
set(CMAKE_FIND_ROOT_PATH /usr/${GZORB_MINGW} ${GZORB_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
