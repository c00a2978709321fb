# The libraries a build for this machine links, each looked for without
# stopping, so that one run names all that are missing. Included by the
# main CMakeLists.txt and, to check a machine whose package manager it
# cannot ask, by scripts/install-deps through cmake/probe.
#
# In: GZORB_TESTS (the tests are built, so GoogleTest is needed),
# GZORB_BENCH (so is Google Benchmark).
# Out: the usual PkgConfig::SDL2, PNG::PNG, ZLIB::ZLIB, GTest::*, benchmark::*
# targets; GZORB_MISSING, the names scripts/install-deps knows, of those not
# found; X11_FOUND and PkgConfig::X11, PULSE_FOUND and PkgConfig::PULSE,
# which the build uses where it can.
set(GZORB_MISSING "")
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
  if(NOT SDL2_FOUND)
    list(APPEND GZORB_MISSING sdl2)
  endif()
  if(NOT APPLE)
    pkg_check_modules(X11 IMPORTED_TARGET x11)
    # Sound straight to a PulseAudio server, which SDL's driver cannot pause.
    pkg_check_modules(PULSE IMPORTED_TARGET libpulse)
  endif()
else()
  list(APPEND GZORB_MISSING pkg-config)
endif()
find_package(PNG)
if(NOT PNG_FOUND)
  list(APPEND GZORB_MISSING libpng)
endif()
find_package(ZLIB)
if(NOT ZLIB_FOUND)
  list(APPEND GZORB_MISSING zlib)
endif()
if(GZORB_TESTS)
  find_package(GTest)
  if(NOT GTest_FOUND)
    list(APPEND GZORB_MISSING gtest)
  endif()
endif()
if(GZORB_TESTS AND GZORB_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    list(APPEND GZORB_MISSING benchmark)
  endif()
endif()
