# RUNPATHs of ELF files, for the checks of the build and installed trees.
#
#   runpath_of(<file> <out_var>)           its RUNPATH, or "" when it has none (an
#                                          old-style RPATH fails the check)
#   no_current_folder(<file> <runpath>)    fails when an entry would be read
#                                          relative to the current folder
function(runpath_of file out_var)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc)
  set(paths "")
  if(out MATCHES "\\(RPATH\\)")
    message(FATAL_ERROR "${file} carries an RPATH rather than a RUNPATH:\n${out}")
  elseif(out MATCHES "\\(RUNPATH\\)[^\n]*\\[([^\n]*)\\]")
    set(paths "${CMAKE_MATCH_1}")
  endif()
  set(${out_var} "${paths}" PARENT_SCOPE)
endfunction()

# No entry that the loader reads relative to the current folder: an empty one
# (a leading, trailing or doubled ":") or one that is not absolute.
function(no_current_folder file paths)
  if(paths STREQUAL "")
    return()
  endif()
  string(REPLACE ":" ";" entries "${paths}")
  set(bad FALSE)
  if(paths MATCHES "^:|:$|::")
    set(bad TRUE)
  endif()
  foreach(e IN LISTS entries)
    if(NOT e MATCHES "^(/|\\$ORIGIN(/|$))")
      set(bad TRUE)
    endif()
  endforeach()
  if(bad)
    message(FATAL_ERROR "${file}: RUNPATH \"${paths}\" searches the current folder")
  endif()
endfunction()
