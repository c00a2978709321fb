# The Windows programs as a player gets them: their icon and version
# information, and the zip and installer `make windows-package` makes
# (included at the end of the main CMakeLists.txt).

# The icon is drawn by the same code that draws the window's icon, into an
# icon file of PNG images, and linked into both programs as their resource.
set(ICON_FILE "${CMAKE_CURRENT_BINARY_DIR}/gzorb.ico")
add_custom_command(
  OUTPUT "${ICON_FILE}"
  COMMAND "${GZORB_ICONGEN}" --ico "${ICON_FILE}"
  DEPENDS "${GZORB_ICONGEN}"
  COMMENT "Drawing the Windows icon")

# Each program's resources: version information for Explorer's Details, and
# for the game and the designer the icon and the manifest. All three are
# console programs, so that a Command Prompt waits for them and shows their
# output (see common/platform/windows/console.cpp).
set(GZORB_VERSION_MINOR "${PROJECT_VERSION_MINOR}")
set(GZORB_VERSION_PATCH "${PROJECT_VERSION_PATCH}")
foreach(part GZORB_VERSION_MINOR GZORB_VERSION_PATCH)
  if("${${part}}" STREQUAL "")
    set(${part} 0)
  endif()
endforeach()
set(PROGRAM_MANIFEST "${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/program.manifest")
foreach(program gzorb gzorbd gzbtool)
  if(program STREQUAL "gzorb")
    set(PROGRAM_DESCRIPTION "gzorb, a falling-block puzzle game")
  elseif(program STREQUAL "gzorbd")
    set(PROGRAM_DESCRIPTION "gzorbd, the sprite designer of gzorb")
  else()
    set(PROGRAM_DESCRIPTION "gzbtool, the sprite-sheet converter of gzorb")
  endif()
  set(PROGRAM_EXTRA_RESOURCES "")
  set(resource_files "")
  if(NOT program STREQUAL "gzbtool")
    set(PROGRAM_EXTRA_RESOURCES "1 ICON \"${ICON_FILE}\"\n1 24 \"${PROGRAM_MANIFEST}\"")
    set(resource_files "${ICON_FILE}" "${PROGRAM_MANIFEST}")
  endif()
  set(PROGRAM ${program})
  configure_file(packaging/windows/program.rc.in "${CMAKE_CURRENT_BINARY_DIR}/${program}.rc" @ONLY)
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${program}.rc" PROPERTIES OBJECT_DEPENDS "${resource_files}")
  target_sources(${program} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${program}.rc")
endforeach()

# ---- The zip and the installer ---------------------------------------------
set(GZORB_WINDOWS_DOCS "${CMAKE_CURRENT_BINARY_DIR}/windows-docs")
configure_file(packaging/windows/README-Windows.txt "${GZORB_WINDOWS_DOCS}/README.txt" @ONLY NEWLINE_STYLE CRLF)

# Text in Windows' line ends at `path`, touched only when it changes.
function(gzorb_write_windows_text path text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}.new" "${text}")
  configure_file("${path}.new" "${path}" COPYONLY)
endfunction()

# The licence the programs are under, and the licences of all they carry:
# the summary, then the copyright files of the libraries' own source
# packages (scripts/windows-deps keeps SDL2's and libpng's; zlib's and the
# mingw-w64 runtime's come with Debian's packages of them).
set(GZORB_SDL2_VERSION "${SDL2_VERSION}")
set(GZORB_LIBPNG_VERSION "${PNG_VERSION_STRING}")
set(GZORB_ZLIB_VERSION "${ZLIB_VERSION_STRING}")
string(REGEX MATCH "^[0-9]+" GZORB_GCC_VERSION "${CMAKE_CXX_COMPILER_VERSION}")
set(GZORB_NOTICES
  "SDL2" "${GZORB_WINDOWS_PREFIX}/share/doc/libsdl2/copyright"
  "libpng" "${GZORB_WINDOWS_PREFIX}/share/doc/libpng1.6/copyright"
  "zlib" "/usr/share/doc/libz-mingw-w64-dev/copyright"
  "the mingw-w64 runtime" "/usr/share/doc/mingw-w64-x86-64-dev/copyright")
configure_file(packaging/windows/LICENSES.txt "${GZORB_WINDOWS_DOCS}/LICENSES-summary.txt" @ONLY)
file(READ "${GZORB_WINDOWS_DOCS}/LICENSES-summary.txt" licences)
while(GZORB_NOTICES)
  list(POP_FRONT GZORB_NOTICES part notice)
  if(NOT EXISTS "${notice}")
    message(FATAL_ERROR "${notice}, the copyright file of ${part}, is missing: `make windows` makes it")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${notice}")
  file(READ "${notice}" text)
  string(APPEND licences "\n\n==== ${part} ====\n\n${text}")
endwhile()
gzorb_write_windows_text("${GZORB_WINDOWS_DOCS}/LICENSES.txt" "${licences}")
file(READ COPYING gpl)
gzorb_write_windows_text("${GZORB_WINDOWS_DOCS}/COPYING.txt" "${gpl}")
install(TARGETS gzorb gzorbd gzbtool RUNTIME DESTINATION .)
install(FILES "${GZORB_WINDOWS_DOCS}/README.txt" "${GZORB_WINDOWS_DOCS}/LICENSES.txt" "${GZORB_WINDOWS_DOCS}/COPYING.txt"
              "${ICON_FILE}" DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME gzorb)
set(CPACK_PACKAGE_VENDOR "gzorb developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game with a sprite designer")
set(CPACK_PACKAGE_FILE_NAME "gzorb-${PROJECT_VERSION}-windows-x64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY gzorb)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY gzorb)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
# The licence page shows the programs' licence, which asks nothing of
# someone who only installs and plays: its button goes on, as Next does.
set(CPACK_RESOURCE_FILE_LICENSE "${GZORB_WINDOWS_DOCS}/COPYING.txt")
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# A 64-bit installer into the 64-bit Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode
  !define MUI_LICENSEPAGE_TEXT_TOP 'gzorb is free software under the GNU General Public License, version 2 or later.'
  !define MUI_LICENSEPAGE_TEXT_BOTTOM 'You need not accept it to install and play: it says what you may do when you copy, change or pass on the programs. LICENSES.txt, installed beside them, names the licences of the libraries they hold.'
  !define MUI_LICENSEPAGE_BUTTON '$(^NextBtn)'")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME gzorb)
set(CPACK_NSIS_DISPLAY_NAME "gzorb ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON "${ICON_FILE}")
set(CPACK_NSIS_MUI_UNIICON "${ICON_FILE}")
set(CPACK_NSIS_INSTALLED_ICON_NAME gzorb.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entries start the programs in the player's own data folder:
# the installation folder is not theirs to write
# (NSIS strings in single quotes, each backslash written four times: CPack
# writes the text into its own configuration, which CMake reads again.)
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\gzorb.lnk' '$INSTDIR\\\\gzorb.exe' '--user-data' '$INSTDIR\\\\gzorb.exe'
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\gzorb sprite designer.lnk' '$INSTDIR\\\\gzorbd.exe' '--user-data' '$INSTDIR\\\\gzorbd.exe'
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Read me.lnk' '$INSTDIR\\\\README.txt'
")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\gzorb.lnk'
  Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\gzorb sprite designer.lnk'
  Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Read me.lnk'
")
include("${PROJECT_SOURCE_DIR}/cmake/source_package.cmake")
include(CPack)
