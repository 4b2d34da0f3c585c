# Cross build for 64-bit Windows with the mingw-w64 compiler, the runtime
# linked in statically so an .exe needs nothing but the system's own DLLs.
#   cmake -S <project> -B <dir> -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# KESTRIN_MINGW_PREFIX picks another compiler prefix (default x86_64-w64-mingw32),
# KESTRIN_MINGW_THREADS one thread model's compilers (win32 or posix; default
# the system's choice), KESTRIN_WINDOWS_PREFIX the folders of Windows
# libraries built here (Qt, QCustomPlot, hidapi: scripts/windows-build.sh).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT KESTRIN_MINGW_PREFIX)
    set(KESTRIN_MINGW_PREFIX x86_64-w64-mingw32)
endif()
set(KESTRIN_MINGW_PREFIX ${KESTRIN_MINGW_PREFIX} CACHE STRING "Prefix of the mingw-w64 tools")

set(KESTRIN_MINGW_THREADS "${KESTRIN_MINGW_THREADS}" CACHE STRING "Thread model of the mingw-w64 compilers")
set(compiler_suffix)
if(KESTRIN_MINGW_THREADS)
    set(compiler_suffix -${KESTRIN_MINGW_THREADS})
endif()
set(CMAKE_C_COMPILER ${KESTRIN_MINGW_PREFIX}-gcc${compiler_suffix})
set(CMAKE_CXX_COMPILER ${KESTRIN_MINGW_PREFIX}-g++${compiler_suffix})
set(CMAKE_RC_COMPILER ${KESTRIN_MINGW_PREFIX}-windres)

set(KESTRIN_WINDOWS_PREFIX "${KESTRIN_WINDOWS_PREFIX}" CACHE PATH "Folders of Windows libraries built for the program")
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRIN_MINGW_PREFIX} ${KESTRIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
