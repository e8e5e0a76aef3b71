# cmake --install BUILD --prefix PREFIX:
#
#   PREFIX/bin/orvelt
#   PREFIX/lib/orvelt/   vesmar, libufun, libugopenint, orvelt_model (when built)
#
# orvelt looks for the plug-in and the model module beside itself first (the
# build tree), then in ../lib/orvelt. The RPATHs are relative ($ORIGIN), so
# the installed tree works wherever it is put or moved. On Windows every DLL
# goes into bin beside orvelt.exe, where the loader finds them.
set(ORVELT_INSTALL_LIBDIR lib/orvelt)
if(WIN32)
  set(ORVELT_INSTALL_LIBDIR bin)
endif()

set(orvelt_installed_libraries vesmar ufun ugopenint)
if(TARGET orvelt_model)
  list(APPEND orvelt_installed_libraries orvelt_model)
endif()

if(NOT WIN32)
  set_target_properties(orvelt PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORVELT_INSTALL_LIBDIR}")
  set_target_properties(${orvelt_installed_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS orvelt RUNTIME DESTINATION bin)
install(TARGETS ${orvelt_installed_libraries}
        RUNTIME DESTINATION ${ORVELT_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${ORVELT_INSTALL_LIBDIR})
