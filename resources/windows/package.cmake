# make windows: the zip a user unpacks and the installer, both from the same stripped files.
#   build/windows/lexomir-VERSION-windows-x64.zip        lexomir.exe, lexomir-cli.exe, jedata.dll, README.txt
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

set(programs $<TARGET_FILE:lexomir> $<TARGET_FILE:lexomir-cli> $<TARGET_FILE:lexomir_skin_engine>)
set(outputs ${zip})
set(commands
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${CMAKE_BINARY_DIR}/package/README.txt ${stage}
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
  DEPENDS lexomir lexomir-cli lexomir_skin_engine ${CMAKE_BINARY_DIR}/package/README.txt
          ${CMAKE_CURRENT_LIST_DIR}/lexomir.nsi
  COMMENT "Packing ${package_name}")
add_custom_target(lexomir_windows_package ALL DEPENDS ${outputs})
