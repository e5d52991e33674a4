# What a program loads, from the dynamic loader's own record (LD_DEBUG=files);
# included by the library's checks, which set WORK to a scratch folder.
#
#   loaded_by(<name> <out_var> [ENV=VALUE | --unset=ENV]... <command> <arguments>...)
#
# Runs a command (environment entries first) with the loader's record on;
# returns the libraries it loaded.
function(loaded_by name out_var)
  file(GLOB old ${WORK}/ld.*)
  if(old)
    file(REMOVE ${old})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY LD_DEBUG=files
                          LD_DEBUG_OUTPUT=${WORK}/ld ${ARGN}
                  WORKING_DIRECTORY ${WORK} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
  file(GLOB records ${WORK}/ld.*)
  set(all "")
  foreach(r IN LISTS records)
    file(STRINGS ${r} lines REGEX "file=")
    string(APPEND all "${lines}\n")
  endforeach()
  if(all STREQUAL "")
    message(FATAL_ERROR "${name}: the loader recorded nothing (exit ${rc})")
  endif()
  set(${out_var} "${all}" PARENT_SCOPE)
endfunction()
