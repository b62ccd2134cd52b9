# make windows: the zip a user unpacks and the installer, both from the same stripped files.
#   build/windows/lexomir-VERSION-windows-x64.zip        lexomir.exe, lexomir-cli.exe, jedata.dll, README.txt,
#                                                        LICENSE.txt and licences\ (what the programs link)
#   build/windows/lexomir-VERSION-windows-x64-setup.exe  NSIS: Program Files, Start menu, uninstaller
find_program(LEXOMIR_MAKENSIS makensis)
find_program(LEXOMIR_STRIP NAMES ${LEXOMIR_MINGW_PREFIX}-strip)
set(package_name lexomir-${PROJECT_VERSION}-windows-x64)
set(stage ${CMAKE_BINARY_DIR}/package/Lexomir)
set(zip ${CMAKE_BINARY_DIR}/${package_name}.zip)
set(setup ${CMAKE_BINARY_DIR}/${package_name}-setup.exe)

# The README in Windows's own line ends; it begins with a byte-order mark so that every Notepad reads it
# as UTF-8.
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/package/README.txt @ONLY NEWLINE_STYLE CRLF)

# Lexomir's licence, and those of everything the programs link statically, as Debian records them: the
# copyright files of the source packages the libraries are built from and of the cross compiler's runtime
# packages, with the full texts they refer to. In Windows's line ends, so that Notepad shows them.
set(licence_dir ${CMAKE_BINARY_DIR}/package/licences)
set(licence_sources
    "${CMAKE_SOURCE_DIR}/LICENSE|${CMAKE_BINARY_DIR}/package/LICENSE.txt"
    "${LEXOMIR_PCRE2_SOURCE_DIR}/debian/copyright|${licence_dir}/PCRE2.txt"
    "${LEXOMIR_WINDOWS_DEPS_DIR}/zlib/debian/copyright|${licence_dir}/zlib.txt"
    "${LEXOMIR_WINDOWS_DEPS_DIR}/minizip/debian/copyright|${licence_dir}/minizip.txt"
    "${LEXOMIR_WINDOWS_DEPS_DIR}/expat/debian/copyright|${licence_dir}/expat.txt"
    "${LEXOMIR_WINDOWS_DEPS_DIR}/libxlsxwriter/debian/copyright|${licence_dir}/libxlsxwriter.txt"
    "/usr/share/doc/mingw-w64-x86-64-dev/copyright|${licence_dir}/mingw-w64-runtime-winpthreads.txt"
    "/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright|${licence_dir}/gcc-runtime-libstdc++.txt"
    "/usr/share/common-licenses/GPL-3|${licence_dir}/GPL-3.txt"
    "/usr/share/common-licenses/MPL-2.0|${licence_dir}/MPL-2.0.txt")
set(licence_files)
foreach(pair ${licence_sources})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(NOT EXISTS "${from}")
    message(FATAL_ERROR "No ${from}: the Windows packages must carry it (scripts/install-deps.sh windows)")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${from}")
  file(READ "${from}" text)
  # Written only when it changed, so that configuring again does not pack the zip again.
  file(CONFIGURE OUTPUT "${to}" CONTENT "${text}" @ONLY NEWLINE_STYLE CRLF)
  list(APPEND licence_files "${to}")
endforeach()

set(programs $<TARGET_FILE:lexomir> $<TARGET_FILE:lexomir-cli> $<TARGET_FILE:lexomir_skin_engine>)
set(outputs ${zip})
set(commands
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${CMAKE_BINARY_DIR}/package/README.txt
          ${CMAKE_BINARY_DIR}/package/LICENSE.txt ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${licence_dir} ${stage}/licences
  COMMAND ${LEXOMIR_STRIP} --strip-debug ${stage}/lexomir.exe ${stage}/lexomir-cli.exe ${stage}/jedata.dll
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip Lexomir)
if(LEXOMIR_MAKENSIS)
  list(APPEND outputs ${setup})
  list(APPEND commands
    COMMAND ${LEXOMIR_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${stage}
            -DICON=${CMAKE_SOURCE_DIR}/resources/lexomir.ico -DOUT_FILE=${setup}
            ${CMAKE_CURRENT_LIST_DIR}/lexomir.nsi)
else()
  message(STATUS "No makensis (Debian's nsis): make windows builds the zip without the installer")
endif()
add_custom_command(OUTPUT ${outputs} ${commands}
  DEPENDS lexomir lexomir-cli lexomir_skin_engine ${CMAKE_BINARY_DIR}/package/README.txt ${licence_files}
          ${CMAKE_CURRENT_LIST_DIR}/lexomir.nsi
  COMMENT "Packing ${package_name}")
add_custom_target(lexomir_windows_package ALL DEPENDS ${outputs})
