# The workbook libraries of the Windows build, from Debian's source packages of the versions Linux links
# (scripts/install-deps.sh windows unpacks them): zlib, minizip, expat and libxlsxwriter, static, each under
# the target name the Linux build finds it by, so that workbook/ and its tests link the same names on both.
# Included from cmake/windows.cmake, inside its scope without our warnings.
set(LEXOMIR_WINDOWS_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/windows-deps" CACHE PATH
    "Where scripts/install-deps.sh windows unpacks the sources of the Windows build's libraries")
foreach(source zlib minizip expat libxlsxwriter)
  if(NOT EXISTS ${LEXOMIR_WINDOWS_DEPS_DIR}/${source}/debian/copyright)
    message(FATAL_ERROR
            "No ${source} source in ${LEXOMIR_WINDOWS_DEPS_DIR}: run scripts/install-deps.sh windows")
  endif()
endforeach()

# zlib: the library alone, as its own Makefile builds libz.a.
set(zlib_dir ${LEXOMIR_WINDOWS_DEPS_DIR}/zlib)
add_library(lexomir_zlib STATIC EXCLUDE_FROM_ALL)
foreach(file adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees
             trees uncompr zutil)
  target_sources(lexomir_zlib PRIVATE ${zlib_dir}/${file}.c)
endforeach()
target_include_directories(lexomir_zlib SYSTEM PUBLIC ${zlib_dir})
add_library(ZLIB::ZLIB ALIAS lexomir_zlib)

# minizip: what Debian's libminizip holds, with the Win32 file functions, which take UTF-16 names. Its
# headers are included as <minizip/...>, as from /usr/include on Linux.
set(minizip_dir ${LEXOMIR_WINDOWS_DEPS_DIR}/minizip)
add_library(lexomir_minizip STATIC EXCLUDE_FROM_ALL ${minizip_dir}/ioapi.c ${minizip_dir}/unzip.c
            ${minizip_dir}/zip.c ${minizip_dir}/mztools.c ${minizip_dir}/iowin32.c)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/minizip-include)
file(CREATE_LINK ${minizip_dir} ${CMAKE_BINARY_DIR}/minizip-include/minizip SYMBOLIC)
target_include_directories(lexomir_minizip SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/minizip-include)
target_include_directories(lexomir_minizip PRIVATE ${minizip_dir})
target_link_libraries(lexomir_minizip PUBLIC lexomir_zlib)
add_library(PkgConfig::MINIZIP ALIAS lexomir_minizip)

# expat with its own CMake files: the library only.
set(EXPAT_BUILD_TOOLS OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_DOCS OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_PKGCONFIG OFF CACHE BOOL "" FORCE)
set(EXPAT_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(EXPAT_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${LEXOMIR_WINDOWS_DEPS_DIR}/expat/expat ${CMAKE_BINARY_DIR}/expat EXCLUDE_FROM_ALL SYSTEM)
# Debian's security patches test `XML_DTD == 1`, as its autotools build defines it; expat's CMake files
# define it empty. A configuration header of ours, found first, takes theirs and says 1.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/expat-config/expat_config.h CONTENT [[
#include "@CMAKE_BINARY_DIR@/expat/expat_config.h"
#ifdef XML_DTD
#undef XML_DTD
#define XML_DTD 1
#endif
]] @ONLY)
target_include_directories(expat BEFORE PRIVATE ${CMAKE_BINARY_DIR}/expat-config)
add_library(EXPAT::EXPAT ALIAS expat)

# libxlsxwriter as Debian configures it (over the system's minizip), without OpenSSL: its MD5 only tells
# inserted pictures apart, and the program inserts none.
set(xlsxwriter_dir ${LEXOMIR_WINDOWS_DEPS_DIR}/libxlsxwriter)
file(GLOB xlsxwriter_sources ${xlsxwriter_dir}/src/*.c)
add_library(lexomir_xlsxwriter STATIC EXCLUDE_FROM_ALL ${xlsxwriter_sources}
            ${xlsxwriter_dir}/third_party/tmpfileplus/tmpfileplus.c)
target_compile_definitions(lexomir_xlsxwriter PRIVATE USE_SYSTEM_MINIZIP USE_NO_MD5 NOCRYPT NOUNCRYPT)
target_include_directories(lexomir_xlsxwriter SYSTEM PUBLIC ${xlsxwriter_dir}/include)
target_link_libraries(lexomir_xlsxwriter PUBLIC lexomir_minizip)
add_library(PkgConfig::XLSXWRITER ALIAS lexomir_xlsxwriter)

# Their sources are Debian's as they stand: their warnings are theirs, and must not fail a build that treats
# ours as errors.
foreach(library lexomir_zlib lexomir_minizip expat lexomir_xlsxwriter)
  target_compile_options(${library} PRIVATE -w)
endforeach()
