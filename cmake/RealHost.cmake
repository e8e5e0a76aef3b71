# vesmar.dll for the real CAD host (-DORVELT_HOST_LIBS=<dir>): the plug-in
# alone (core/, host/, tool/), built from the same sources and linked against
# the host's own import libraries <dir>/libufun.lib and <dir>/libugopenint.lib
# instead of the stand-in host. Meant for MSVC, 32-bit x86 (see the README,
# "Windows build"); nothing else of the project (stand-in host, orvelt,
# tests, benchmarks) is built.
if(NOT WIN32 OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "ORVELT_HOST_LIBS builds the 32-bit Windows plug-in: use MSVC for x86 "
                      "(-A Win32, or the x86 Native Tools prompt), not ${CMAKE_SYSTEM_NAME} "
                      "with ${CMAKE_SIZEOF_VOID_P}-byte pointers")
endif()

foreach(lib ufun ugopenint)
  set(implib ${ORVELT_HOST_LIBS}/lib${lib}.lib)
  if(NOT EXISTS ${implib})
    message(FATAL_ERROR "ORVELT_HOST_LIBS: ${implib} not found")
  endif()
  # Same target names as the stand-in host, so host/ and tool/ link them unchanged.
  add_library(${lib} UNKNOWN IMPORTED)
  set_target_properties(${lib} PROPERTIES IMPORTED_LOCATION ${implib})
endforeach()
message(STATUS "vesmar against the host libraries in ${ORVELT_HOST_LIBS}")

if(MSVC)
  # The C runtime linked in (/MT): vesmar.dll then imports only the host's
  # libraries and Windows' own DLLs.
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  # IEEE double in SSE2 registers (/arch:SSE2; never /arch:IA32, x87), no
  # value-changing optimisations (/fp:precise; never /fp:fast). Sources read
  # as UTF-8 whatever the system code page (their Japanese is in comments
  # only; the Shift-JIS texts are byte escapes). The C runtime's "use the _s
  # functions instead" deprecation warnings would be errors under /WX.
  add_compile_options(/arch:SSE2 /fp:precise /utf-8)
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS)
endif()

set(ORVELT_TESTS OFF)
set(ORVELT_BENCH OFF)
add_subdirectory(core)
add_subdirectory(host)
add_subdirectory(tool)
