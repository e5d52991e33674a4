# The sample maker writes what its usage and the README promise: a KORVO
# installation whose delivery Lodrin4 installs with one planted failed chapter,
# and exchange files that ORVALIS checks with no finding, three findings, and
# the five findings of the catalogue comparison against the chapter folder and
# against the container. The commands it prints run as printed, in a folder
# whose name holds a blank. A second run into the same folder is refused, and
# so is an option it does not know (no folder is made of it).
#
#   cmake -DBIN=<build/bin> -DWORK=<scratch folder> -P make_samples.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(S "${WORK}/samples here")

# Options: the usage when asked for; an unknown one refused, nothing made.
execute_process(COMMAND ${BIN}/make-samples --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                WORKING_DIRECTORY ${WORK})
if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: make-samples DIR\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "make-samples --help: exit ${rc}\n${out}${err}")
endif()
foreach(option -x --folder)
  execute_process(COMMAND ${BIN}/make-samples ${option} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                  WORKING_DIRECTORY ${WORK})
  file(GLOB made ${WORK}/*)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^make-samples: unknown option ${option}\nusage: "
     OR made)
    message(FATAL_ERROR "make-samples ${option}: exit ${rc}, made \"${made}\"\n${out}${err}")
  endif()
endforeach()

execute_process(COMMAND ${BIN}/make-samples ${S} OUTPUT_VARIABLE printed ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make-samples: exit ${rc}\n${printed}${err}")
endif()
set(line "${S}/suite/prog;${S}/suite/inst;2012;1")
string(FIND "${printed}" "\"${S}/suite/bin/Lodrin4\" \"${line}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "make-samples does not print how to install its delivery:\n${printed}")
endif()

# ORVALIS, silent, on each exchange file: its exit status and the numbers it found.
set(x ${S}/exchange)
function(check name file catalog expected)
  set(xml ${WORK}/${name}.xml)
  execute_process(COMMAND ${BIN}/ORVALIS file=${x}/${file} dialog=de- errorfile=${xml} catalog=${catalog}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  file(READ ${xml} text)
  string(REGEX MATCHALL "<Error [^>]*N=\"[0-9]+\"" found "${text}")
  string(REGEX REPLACE "<Error [^>;]*N=\"([0-9]+)\"" "\\1" found "${found}")
  if(NOT rc EQUAL 0 OR NOT "${found}" STREQUAL "${expected}")
    message(FATAL_ERROR "${name}: exit ${rc}, findings \"${found}\", expected \"${expected}\"\n${text}")
  endif()
endfunction()
check(clean clean.01s ${x}/catalogue "")
check(findings findings.01s ${x}/catalogue "2031;2032;2041")
check(comparison comparison.01s ${x}/comparison-catalogue "6302;6401;6211;6221;6201")
check(container comparison.01s ${x}/comparison-catalogue.dat "6302;6401;6211;6221;6201")

# Every command printed (an indented line that begins with a program's path),
# run by the shell as printed, without a display: each does its job.
string(REPLACE ";" "<semicolon>" lines "${printed}")  # the lines as a list; a line's own ";" kept aside
string(REPLACE "\n" ";" lines "${lines}")
set(commands 0)
foreach(l IN LISTS lines)
  string(REPLACE "<semicolon>" ";" l "${l}")
  if(NOT l MATCHES "^  \"?/")
    continue()
  endif()
  math(EXPR commands "${commands} + 1")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY sh -c "${l}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the printed command failed (${rc}):\n${l}\n${out}${err}")
  endif()
endforeach()
file(GLOB written ${x}/*.xml)
list(LENGTH written n)
if(NOT commands EQUAL 5 OR NOT n EQUAL 4)
  message(FATAL_ERROR "${commands} commands printed, ${n} error files written:\n${printed}")
endif()

# Lodrin4 (run by the printed command) installed the delivery; the chapter
# missing from the cabinet is listed.
file(GLOB installed RELATIVE ${S}/suite/katalog/ka_12 ${S}/suite/katalog/ka_12/*.ka1)
file(READ ${S}/suite/stamm/Benutzerdaten/LodrinErr.txt fehler)
if(NOT installed STREQUAL "L1021112.ka1;N2411112.ka1;N3111112.ka1"
   OR NOT fehler MATCHES "Normpositionen-Kapitel 500 Fenster aus Holz")
  message(FATAL_ERROR "Lodrin4 installed \"${installed}\"\n${fehler}")
endif()

execute_process(COMMAND ${BIN}/make-samples ${S} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT err MATCHES "exists already")
  message(FATAL_ERROR "a second make-samples into the same folder: exit ${rc}, ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
