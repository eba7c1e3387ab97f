# Read by cpack for each generator it runs (CPACK_PROJECT_CONFIG_FILE).
# The Debian package is the only one the project makes and tests; an RPM built
# from these settings would lack what a distribution needs, so none is offered.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  message(FATAL_ERROR "radarchart is packaged for Debian only (cpack -G DEB); "
                      "there is no ${CPACK_GENERATOR} package")
endif()
