# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows with mingw-w64's win32-threads compilers: what ships
# carries no threads library (the -posix compilers link libwinpthread into every
# binary, with a Vista import and a thread-local slot that no unload gives back).
# The tests are built with the -posix compilers (see tests/windows); programs and
# tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TARVEX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVEX_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TARVEX_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${TARVEX_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${TARVEX_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP ${TARVEX_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
