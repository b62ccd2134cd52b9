# The twenty-five skins: one sheet (skin.qss.in) filled with each palette of palettes.cmake and packed into
# the engine's file format. The includer says how to pack (LEXOMIR_SKIN_PACK_COMMAND SHEET SKIN, with
# LEXOMIR_SKIN_PACK_DEPENDS) and gets skin_files and the target lexomir_skins.
set(LEXOMIR_SKINS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Every skin is the same sheet with its own palette: palettes.cmake calls lexomir_skin once per skin.
set(skin_files "")
function(lexomir_skin NUMBER NAME TONE BUTTONS)
  cmake_parse_arguments(SKIN "" "WINDOW;TEXT;PANEL;FRAME;RADIUS;TITLE;MUTED;CONTROL_BORDER;ACCENT;BUTTON_TOP;BUTTON_BOTTOM;BUTTON_TEXT;BUTTON_HOVER;EDIT_RADIUS;HANDLE_RADIUS" "" ${ARGN})
  foreach(key WINDOW TEXT PANEL FRAME RADIUS TITLE MUTED CONTROL_BORDER ACCENT BUTTON_TOP BUTTON_BOTTOM BUTTON_TEXT BUTTON_HOVER EDIT_RADIUS HANDLE_RADIUS)
    if(NOT DEFINED SKIN_${key})
      message(FATAL_ERROR "skin ${NUMBER} has no ${key}")
    endif()
    set(${key} ${SKIN_${key}})
  endforeach()
  math(EXPR NUMBER_VALUE "${NUMBER}")
  set(sheet ${CMAKE_CURRENT_BINARY_DIR}/skins/${NUMBER}.qss)
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/skins/${NUMBER}.she)
  # configure_file substitutes @NUMBER@ with the two-digit form; the sheet's own comment wants the plain number.
  set(NUMBER ${NUMBER_VALUE})
  configure_file(${LEXOMIR_SKINS_DIR}/skin.qss.in ${sheet} @ONLY)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${LEXOMIR_SKIN_PACK_COMMAND} ${sheet} ${packed}
    DEPENDS ${sheet} ${LEXOMIR_SKIN_PACK_DEPENDS}
    COMMENT "Packing skin ${NUMBER_VALUE}")
  set(skin_files ${skin_files} ${packed} PARENT_SCOPE)
endfunction()
include(${LEXOMIR_SKINS_DIR}/palettes.cmake)
list(LENGTH skin_files skin_count)
if(NOT skin_count EQUAL 25)
  message(FATAL_ERROR "the program carries 25 skins, palettes.cmake gives ${skin_count}")
endif()
add_custom_target(lexomir_skins DEPENDS ${skin_files})

