# radarchart_add_resources(<target> <file.rc>)
#
# Links the resources that a Windows resource script names into <target>, so
# FindResource/LoadResource/LockResource/SizeofResource find them. On Windows
# the .rc file is compiled by the resource compiler as usual; elsewhere its
# files are embedded into a generated C++ source that registers them with our
# Win32 layer when the program starts.
include("${CMAKE_CURRENT_LIST_DIR}/ResourceScript.cmake")
if(WIN32)
  enable_language(RC)
endif()

function(radarchart_add_resources target rc_file)
  get_filename_component(rc_file "${rc_file}" ABSOLUTE)
  if(WIN32)
    target_sources(${target} PRIVATE "${rc_file}")
    return()
  endif()
  # Parse now to learn the files, so editing one re-embeds it; editing the
  # script itself re-runs this configuration step.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${rc_file}")
  radarchart_parse_rc("${rc_file}" entries)
  set(files "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 2 path)
    list(APPEND files "${path}")
  endforeach()
  get_filename_component(rc_name "${rc_file}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_resources.cpp")
  set(embed_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DRC_FILE=${rc_file} -DOUTPUT=${output}
            -P "${embed_script}"
    DEPENDS "${rc_file}" ${files} "${embed_script}"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ResourceScript.cmake"
    COMMENT "Embedding the resources of ${rc_name}.rc"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
