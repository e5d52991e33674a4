# Each floor of the checker sees, as its include folders, only itself, the
# floors below it and the platform layers: nothing of Lodrin4 (installer,
# suite, trace, constants, components, the library's classes) and no floor
# above it. One preprocessor run per area asks __has_include for a header of
# every place, and the places it finds must be exactly those the floor may use.
#
#   cmake -DCXX=<compiler> -DSOURCE=<source tree> -DWORK=<scratch folder>
#         -DINCLUDES_<area>=<its include folders, joined by "|"> ... -P floor_views.cmake
cmake_minimum_required(VERSION 3.25)

# What each area may see, from the bottom up.
set(sees_basis basis platform)
set(sees_fenster fenster platform)
set(sees_lauf lauf basis fenster platform)
set(sees_technisch technisch lauf basis fenster platform)
set(sees_inhalt inhalt lauf basis fenster platform)
set(sees_veravuv veravuv lauf basis fenster platform)
set(sees_protokoll protokoll lauf basis fenster platform)
set(sees_start start technisch inhalt veravuv protokoll lauf basis fenster platform)
set(sees_qt fenster platform)
set(areas basis fenster lauf technisch inhalt veravuv protokoll start qt)

# One header of each place, as the code names it.
set(floors basis fenster lauf technisch inhalt veravuv protokoll start)
set(places ${floors} platform installer suite trace constants components lodrin4)
foreach(f IN LISTS floors)
  file(GLOB h RELATIVE ${SOURCE}/src ${SOURCE}/src/checker/${f}/*.h)
  list(GET h 0 header_${f})
endforeach()
foreach(p platform installer suite trace constants components)
  file(GLOB h RELATIVE ${SOURCE}/src ${SOURCE}/src/${p}/*.h)
  list(GET h 0 header_${p})
endforeach()
set(header_lodrin4 lodrin4/CKorIni.h)  # the library's classes; its error type is the platform's

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(probe "")
foreach(p IN LISTS places)
  string(APPEND probe "#if __has_include(\"${header_${p}}\")\nsees ${p}\n#endif\n")
endforeach()
file(WRITE ${WORK}/probe.cpp "${probe}")

set(failures "")
foreach(a IN LISTS areas)
  if(NOT DEFINED INCLUDES_${a})
    message(FATAL_ERROR "no include folders given for ${a}")
  endif()
  string(REPLACE "|" ";" dirs "${INCLUDES_${a}}")
  set(flags)
  foreach(d IN LISTS dirs)
    list(APPEND flags -I${d})
  endforeach()
  execute_process(COMMAND ${CXX} -E -P ${flags} ${WORK}/probe.cpp
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "preprocessing for ${a} failed:\n${err}")
  endif()
  string(REGEX MATCHALL "sees [a-z0-9]+" found "${out}")
  list(TRANSFORM found REPLACE "sees " "")
  set(expected ${sees_${a}})
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(APPEND failures "${a} sees ${found}, may see ${expected}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
