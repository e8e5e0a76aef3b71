# Included right after project(orvelt) in the mingw-w64 cross build
# (CMAKE_PROJECT_orvelt_INCLUDE, set by toolchain-mingw32.cmake).
#
# The stand-in host DLLs, orvelt.exe and the test programs share one C++
# runtime: the compiler's libstdc++, libgcc and libwinpthread DLLs, copied
# into bin/ beside them. C++ objects (std::string, std::vector, std::map)
# cross between the programs and libufun.dll through hostsim/hostsim.h, so
# each module must see the same runtime: one copy of its state, one unwinder
# that exceptions can travel through. vesmar.dll talks only C to the host and
# carries its own runtime, linked statically (see the toolchain file).
set(ORVELT_MINGW_RUNTIME_DLLS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
foreach(dll IN LISTS ORVELT_MINGW_RUNTIME_DLLS)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not ship ${dll}")
  endif()
  file(COPY ${path} DESTINATION ${CMAKE_BINARY_DIR}/bin)
endforeach()

# Create the build's wine prefix now (about 20 s, once per build directory):
# CTest lists the tests of each program by running it under wine with a short
# timeout, which the first start of wine would exceed.
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT EXISTS ${ORVELT_WINEPREFIX}/.orvelt-ready)
  message(STATUS "Creating the wine prefix ${ORVELT_WINEPREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit 0
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(WARNING "wine could not start in ${ORVELT_WINEPREFIX} (status ${rc}): "
                    "the Windows programs will build but not run")
  endif()
endif()
