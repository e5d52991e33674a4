# A run without windows maps no Qt library: the programs and liblodrin4 link
# none, and the dynamic loader's own record of what it loads (LD_DEBUG=files)
# shows none for a client of liblodrin4 and a silent ORVALIS run, even with a
# display named. A run with windows does load the program's window module and
# Qt, so the record is known to show them.
#
#   cmake -DLINKED=<files that must link no Qt> -DEXAMPLE=<lodrin4-example>
#         [-DORVALIS=<ORVALIS>] -DWORK=<scratch folder> -P no_qt.cmake
cmake_minimum_required(VERSION 3.25)

find_program(LDD ldd REQUIRED)
foreach(f IN LISTS LINKED)
  execute_process(COMMAND ${LDD} ${f} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd ${f} failed")
  endif()
  if(out MATCHES "libQt")
    message(FATAL_ERROR "${f} links Qt:\n${out}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/prog ${WORK}/kat)
file(WRITE ${WORK}/x.01s "A\n")

include(${CMAKE_CURRENT_LIST_DIR}/loaded_by.cmake)

loaded_by("liblodrin4 client without a display" l --unset=DISPLAY ${EXAMPLE} ${WORK}/prog)
if(l MATCHES "libQt|lodrin4-qt")
  message(FATAL_ERROR "a client of liblodrin4 without a display loaded Qt:\n${l}")
endif()

if(NOT ORVALIS)
  file(REMOVE_RECURSE ${WORK})
  return()
endif()
set(run file=${WORK}/x.01s errorfile=${WORK}/out.xml catalog=${WORK}/kat)
loaded_by("silent ORVALIS" l DISPLAY=:0 QT_QPA_PLATFORM=offscreen ${ORVALIS} dialog=de- ${run})
if(l MATCHES "libQt|ORVALIS-qt")
  message(FATAL_ERROR "a silent ORVALIS run loaded Qt:\n${l}")
endif()
file(REMOVE ${WORK}/out.xml)
loaded_by("ORVALIS with windows" l DISPLAY=:0 QT_QPA_PLATFORM=offscreen ${ORVALIS} dialog=de ${run})
if(NOT l MATCHES "ORVALIS-qt\\.so" OR NOT l MATCHES "libQt6Widgets")
  message(FATAL_ERROR "ORVALIS with windows did not load its window module:\n${l}")
endif()
file(REMOVE_RECURSE ${WORK})
