# The sample maker writes what its usage and the README promise: a KORVO
# installation whose delivery Lodrin4 installs with one planted failed chapter,
# and exchange files that ORVALIS checks with no finding, three findings, and
# the five findings of the catalogue comparison against the chapter folder and
# against the container. A second run into the same folder is refused.
#
#   cmake -DBIN=<build/bin> -DWORK=<scratch folder> -P make_samples.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${BIN}/make-samples ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make-samples: exit ${rc}\n${out}${err}")
endif()
set(line "${WORK}/suite/prog;${WORK}/suite/inst;2012;1")
string(FIND "${out}" "${WORK}/suite/bin/Lodrin4 \"${line}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "make-samples does not print how to install its delivery:\n${out}")
endif()

# ORVALIS, silent, on each exchange file: its exit status and the numbers it found.
set(x ${WORK}/exchange)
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

# Lodrin4 installs the delivery; the chapter missing from the cabinet is listed.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        ${WORK}/suite/bin/Lodrin4 "${line}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(GLOB installed RELATIVE ${WORK}/suite/katalog/ka_12 ${WORK}/suite/katalog/ka_12/*.ka1)
file(READ ${WORK}/suite/stamm/Benutzerdaten/LodrinErr.txt fehler)
if(NOT rc EQUAL 0 OR NOT installed STREQUAL "L1021112.ka1;N2411112.ka1;N3111112.ka1"
   OR NOT fehler MATCHES "Normpositionen-Kapitel 500 Fenster aus Holz")
  message(FATAL_ERROR "Lodrin4: exit ${rc}, installed \"${installed}\"\n${fehler}\n${out}${err}")
endif()

execute_process(COMMAND ${BIN}/make-samples ${WORK} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT err MATCHES "exists already")
  message(FATAL_ERROR "a second make-samples into the same folder: exit ${rc}, ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
