# liblodrin4 exports what include/lodrin4 publishes and nothing else: every
# defined dynamic symbol is a member, vtable or typeinfo of a class, or a
# function, that a public header marks LODRIN4_API in namespace lodrin4 (or its
# automation layer); and each name so marked is really exported.
#
#   cmake -DNM=<nm> -DLIB=<liblodrin4.so> -DHEADERS=<include/lodrin4> -P exports.cmake
cmake_minimum_required(VERSION 3.25)

# The published names, read from the public headers.
file(GLOB headers ${HEADERS}/*.h)
set(published)
foreach(h IN LISTS headers)
  file(STRINGS ${h} lines REGEX "LODRIN4_API")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *//")
      continue()  # the pattern shown in a comment
    elseif(line MATCHES "(class|struct) LODRIN4_API ([A-Za-z_0-9]+)")
      list(APPEND published ${CMAKE_MATCH_2})
    elseif(line MATCHES "^LODRIN4_API [^(]*[ &*]([A-Za-z_0-9]+)\\(")
      list(APPEND published ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES published)
list(LENGTH published n)
if(n EQUAL 0)
  message(FATAL_ERROR "no LODRIN4_API name found in ${HEADERS}")
endif()

execute_process(COMMAND ${NM} -D --defined-only ${LIB}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}: ${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")

# Mangled names: "_Z" [TV|TI|TS] "N" [K] "7lodrin4" ["10automation"] <length><name> ...
set(unpublished)
set(seen)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "^.* " "" sym "${line}")
  if(sym MATCHES "^_Z(T[VIS])?NK?7lodrin4(10automation)?([0-9]+)(.*)$")
    string(SUBSTRING "${CMAKE_MATCH_4}" 0 ${CMAKE_MATCH_3} name)
    if(name IN_LIST published)
      list(APPEND seen ${name})
      continue()
    endif()
  endif()
  list(APPEND unpublished ${sym})
endforeach()

set(missing)
foreach(name IN LISTS published)
  if(NOT name IN_LIST seen)
    list(APPEND missing ${name})
  endif()
endforeach()

if(unpublished OR missing)
  string(REPLACE ";" "\n  " u "${unpublished}")
  string(REPLACE ";" " " m "${missing}")
  message(FATAL_ERROR "liblodrin4's exports differ from its public headers\n"
                      "exported but not published:\n  ${u}\npublished but not exported: ${m}")
endif()
list(LENGTH seen count)
message(STATUS "${count} exported symbols, all of them published")
