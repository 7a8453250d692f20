# Cross build for 64-bit Windows with MinGW-w64. The posix thread variant is
# named on purpose: the win32 variant of GCC 12 has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
find_program(MINGW_CXX ${triple}-g++-posix)
find_program(MINGW_CC ${triple}-gcc-posix)
find_program(MINGW_RC ${triple}-windres)
if(NOT MINGW_CXX OR NOT MINGW_CC OR NOT MINGW_RC)
    message(FATAL_ERROR
        "MinGW-w64 posix toolchain not found (${triple}-g++-posix, ${triple}-gcc-posix, "
        "${triple}-windres); install g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64")
endif()
set(CMAKE_C_COMPILER ${MINGW_CC})
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
set(CMAKE_RC_COMPILER ${MINGW_RC})

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Test programs run under Wine; the wrapper script sets up its environment.
find_program(WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE64})
endif()
