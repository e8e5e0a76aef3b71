# Cross build for 32-bit Windows with Debian's mingw-w64 (i686-w64-mingw32),
# the platform vesmar.dll is installed on. Programs built here run under wine:
# CMake's cross-compiling emulator is set to it, so CTest runs the Windows test
# programs unchanged.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
#
# The compiler's posix thread model is used: with it the C++ runtime has
# std::thread, std::mutex and std::condition_variable (GoogleTest needs them),
# at the price of libwinpthread, which vesmar.dll links statically like the
# rest of its runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORVELT_MINGW i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ORVELT_MINGW}-gcc-posix ${ORVELT_MINGW}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ORVELT_MINGW}-g++-posix ${ORVELT_MINGW}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ORVELT_MINGW}-windres)
find_program(ORVELT_MINGW_OBJDUMP NAMES ${ORVELT_MINGW}-objdump)

# Libraries, headers and packages come from the cross sysroot only, never from
# the build machine's /usr; programs (compilers, wine, python) from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVELT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Header-only nlohmann-json is taken from the build machine's headers through a
# package of its own that exposes only /usr/include/nlohmann (a plain
# -I/usr/include would mix glibc headers into the Windows build).
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross/nlohmann_json CACHE PATH
    "nlohmann-json package for the cross build")

# The plug-in is the one loadable module: vesmar.dll carries its C++, GCC and
# thread runtimes inside (no mingw DLLs to install beside it). Everything
# else shares the runtime DLLs that MingwRuntime.cmake puts into bin/.
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
set(CMAKE_PROJECT_orvelt_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/MingwRuntime.cmake)

# Google Benchmark is not available for the cross target.
set(ORVELT_BENCH OFF CACHE BOOL "Build the benchmarks")

# Test programs are listed when CTest runs, not after each link, so building
# needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Every Windows program runs under wine, in a wine prefix of this build
# directory (created when configuring, see MingwRuntime.cmake), so runs do
# not depend on ~/.wine.
# -DORVELT_WINE=OFF builds without wine (then nothing can run).
find_program(ORVELT_WINE NAMES wine)
if(ORVELT_WINE)
  set(ORVELT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "wine prefix of this build")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run;${ORVELT_WINEPREFIX})
endif()
