# nlohmann-json for the cross build: the header-only library of the build
# machine (Debian's nlohmann-json3-dev), seen through an include directory that
# holds nothing but nlohmann/, so no other native header reaches the compiler.
set(_orvelt_json_headers /usr/include/nlohmann)
if(NOT EXISTS ${_orvelt_json_headers}/json.hpp)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "${_orvelt_json_headers}/json.hpp not found (install nlohmann-json3-dev)")
  return()
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_orvelt_json_include ${CMAKE_BINARY_DIR}/cross-include)
  file(MAKE_DIRECTORY ${_orvelt_json_include})
  if(NOT EXISTS ${_orvelt_json_include}/nlohmann)
    file(CREATE_LINK ${_orvelt_json_headers} ${_orvelt_json_include}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_orvelt_json_include})
endif()
