# Cross-building the Windows programs on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix): x86-64, posix
# threads (std::thread and std::mutex), and the compiler's own libraries linked into each program, so that a
# program needs nothing beside it that Windows does not have. Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LEXOMIR_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${LEXOMIR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LEXOMIR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LEXOMIR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LEXOMIR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread inside every executable and DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive")


# The tests run under Wine (see cmake/windows.cmake).
find_program(LEXOMIR_WINE NAMES wine PATHS /usr/lib/wine)
