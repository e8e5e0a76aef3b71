# The version of the build machine's nlohmann-json (header-only, so the native
# package's version check applies unchanged to the cross build).
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake OPTIONAL RESULT_VARIABLE _orvelt_json_version)
if(NOT _orvelt_json_version)
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
