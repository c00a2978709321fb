# The Windows build's libraries and build-time tools (included by the main
# CMakeLists.txt when cross-building; `make windows` sets it all up).
set(GZORB_FONTGEN "" CACHE FILEPATH "fontgen built for the host, to generate the glyphs")
set(GZORB_ICONGEN "" CACHE FILEPATH "icongen built for the host, to draw the programs' icon")
foreach(tool GZORB_FONTGEN GZORB_ICONGEN)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "the Windows build needs -D${tool}=<the host's tool>; `make windows` builds one")
  endif()
endforeach()
set(FONTGEN_COMMAND "${GZORB_FONTGEN}")

# Everything is linked statically, the C++ runtime included: each program is
# one file that needs no DLL beside it.
find_package(SDL2 CONFIG REQUIRED)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
add_link_options(-static)
# The SDL2 target under the name the rest of the build uses on Linux.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
# The programs keep their own main(); SDL's would make the tests windowed.
add_compile_definitions(SDL_MAIN_HANDLED)
# The known-folder call for %APPDATA%.
link_libraries(shell32 ole32)
# Paths compiled into the tests name the build machine's files; under Wine
# its root is drive Z:, which a test that changes drive must still reach.
set(GZORB_HOST_DRIVE "Z:" CACHE STRING "the drive on which Windows sees the build machine's root")
# -O2 as the Linux build has: at -O3 GCC 12 warns of overlapping and
# out-of-bounds copies inside the standard library's own inline code (its
# bug 105329), which -Werror would make fatal.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
