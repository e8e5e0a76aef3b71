# Lists the dynamic symbols LIBRARY defines (nm -D --defined-only) and fails
# unless they are exactly ufusr and ufusr_ask_unload.
# Usage: cmake -DNM=<nm> -DLIBRARY=<vesmar.so> -P check_exports.cmake
if(NOT NM OR NOT LIBRARY)
  message(FATAL_ERROR "usage: cmake -DNM=<nm> -DLIBRARY=<file> -P check_exports.cmake")
endif()
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "${LIBRARY}: no such file")
endif()
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY} (${status}): ${errors}")
endif()

# Lines look like "0000000000001139 T ufusr"; the name is the last field.
string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)

set(expected ufusr ufusr_ask_unload)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports [${names}], expected exactly [${expected}]\n${listing}")
endif()
message(STATUS "${LIBRARY} exports exactly: ${names}")
