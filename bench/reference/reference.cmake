# The plain-Cairo rendering of the chart, shared by bench/ and tests/chart/.
# Included from both; defined once.
if(NOT TARGET radar_cairo_reference)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(REFERENCE_CAIRO REQUIRED IMPORTED_TARGET cairo)
  add_library(radar_cairo_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/CairoRadarChart.cpp)
  target_include_directories(radar_cairo_reference PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(radar_cairo_reference PUBLIC chart_geometry PRIVATE PkgConfig::REFERENCE_CAIRO)
endif()
