# Client code for Wayland protocols that are XML in wayland-protocols,
# generated at build time by wayland-scanner:
#   wayland_client_protocol(<target> <xml path relative to pkgdatadir, or absolute>)
# adds the glue (.c) to <target> and the header's folder to its include path.
find_package(PkgConfig REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner (libwayland-bin) are needed")
endif()

function(wayland_client_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  if(IS_ABSOLUTE ${xml})
    set(source ${xml})
  else()
    set(source ${WAYLAND_PROTOCOLS_DIR}/${xml})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  set(header ${dir}/${name}-client-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WAYLAND_SCANNER} client-header ${source} ${header}
    DEPENDS ${source}
    VERBATIM)
  add_custom_command(
    OUTPUT ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WAYLAND_SCANNER} private-code ${source} ${code}
    DEPENDS ${source}
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
