# What the Windows build takes from elsewhere than the cross compiler's own libraries.

enable_language(RC)

# The Wine the tests run under keeps its state in the build tree, quiet, and without the Mono and Gecko
# installers that a fresh prefix would otherwise ask for.
if(CMAKE_CROSSCOMPILING AND LEXOMIR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
                                    WINEDLLOVERRIDES=mscoree,mshtml= ${LEXOMIR_WINE})
endif()

# PCRE2 from Debian's source package of the version Linux links (scripts/install-deps.sh windows unpacks
# it), with the options Debian builds it with: the 16-bit library, Unicode, JIT.
set(LEXOMIR_PCRE2_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/windows-deps/pcre2" CACHE PATH "PCRE2's source")
if(NOT EXISTS ${LEXOMIR_PCRE2_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No PCRE2 source in ${LEXOMIR_PCRE2_SOURCE_DIR}: run scripts/install-deps.sh windows")
endif()
set(BUILD_SHARED_LIBS OFF)
set(BUILD_STATIC_LIBS ON CACHE BOOL "" FORCE)
set(PCRE2_BUILD_PCRE2_8 OFF CACHE BOOL "" FORCE)
set(PCRE2_BUILD_PCRE2_16 ON CACHE BOOL "" FORCE)
set(PCRE2_SUPPORT_JIT ON CACHE BOOL "" FORCE)
set(PCRE2_SUPPORT_UNICODE ON CACHE BOOL "" FORCE)
set(PCRE2_BUILD_PCRE2GREP OFF CACHE BOOL "" FORCE)
set(PCRE2_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(PCRE2_SHOW_REPORT OFF CACHE BOOL "" FORCE)
set(PCRE2_SUPPORT_LIBBZ2 OFF CACHE BOOL "" FORCE)
set(PCRE2_SUPPORT_LIBZ OFF CACHE BOOL "" FORCE)
set(PCRE2_SUPPORT_LIBREADLINE OFF CACHE BOOL "" FORCE)
set(PCRE2_SUPPORT_LIBEDIT OFF CACHE BOOL "" FORCE)
# Its own sources, and the workbook libraries', built without our warnings.
get_directory_property(lexomir_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${LEXOMIR_PCRE2_SOURCE_DIR} ${CMAKE_BINARY_DIR}/pcre2 EXCLUDE_FROM_ALL SYSTEM)
include(${CMAKE_CURRENT_LIST_DIR}/windows-workbook.cmake)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${lexomir_options}")
add_library(lexomir_pcre2 INTERFACE)
target_link_libraries(lexomir_pcre2 INTERFACE pcre2-16-static)
target_compile_definitions(lexomir_pcre2 INTERFACE PCRE2_STATIC)
target_include_directories(lexomir_pcre2 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/pcre2)
add_library(PkgConfig::PCRE2 ALIAS lexomir_pcre2)

# nlohmann/json is headers only: the build machine's copy, without the rest of its include folder.
find_path(LEXOMIR_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/nlohmann-include)
file(CREATE_LINK ${LEXOMIR_NLOHMANN_DIR}/nlohmann ${CMAKE_BINARY_DIR}/nlohmann-include/nlohmann SYMBOLIC)
add_library(lexomir_nlohmann_json INTERFACE)
target_include_directories(lexomir_nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/nlohmann-include)
add_library(nlohmann_json::nlohmann_json ALIAS lexomir_nlohmann_json)

# GoogleTest from the sources libgtest-dev ships.
if(LEXOMIR_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${lexomir_options}")
  # GoogleTest names its own GTest:: aliases in newer versions.
  foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()

# A version resource for a program or library: lexomir_version_resource(TARGET FILE DESCRIPTION TYPE),
# TYPE being VFT_APP or VFT_DLL.
function(lexomir_version_resource target file description type)
  set(LEXOMIR_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(LEXOMIR_RC_DESCRIPTION "${description}")
  set(LEXOMIR_RC_NAME ${target})
  set(LEXOMIR_RC_FILE ${file})
  set(LEXOMIR_RC_FILETYPE ${type})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
