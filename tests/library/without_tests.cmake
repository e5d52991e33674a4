# A packager's build without the tests (-DBUILD_TESTING=OFF): configured where
# GoogleTest cannot be found, it has the library, every program, the window
# modules and the example, each installed one with its install rule, and
# nothing of the tests (test programs, fuzz harnesses, benchmarks, their
# support libraries, make-samples). One small program is built to show that
# the build files work; the whole build would cost as much again as the
# project's own.
#
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCXX=<c++ compiler>
#         -DCC=<c compiler> -DGENERATOR=<generator> -P without_tests.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
# What the build files hold, from CMake's file API.
file(WRITE ${WORK}/.cmake/api/v1/query/codemodel-v2 "")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DBUILD_TESTING=OFF
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring without the tests failed (${rc}):\n${out}\n${err}")
endif()

file(GLOB index ${WORK}/.cmake/api/v1/reply/index-*.json)
file(READ ${index} text)
string(JSON model GET "${text}" reply codemodel-v2 jsonFile)
file(READ ${WORK}/.cmake/api/v1/reply/${model} text)
string(JSON count LENGTH "${text}" configurations 0 targets)
math(EXPR last "${count} - 1")
set(targets)
set(installed)
foreach(i RANGE ${last})
  string(JSON name GET "${text}" configurations 0 targets ${i} name)
  string(JSON file GET "${text}" configurations 0 targets ${i} jsonFile)
  file(READ ${WORK}/.cmake/api/v1/reply/${file} target)
  string(JSON install ERROR_VARIABLE none GET "${target}" install)
  if(NOT none)
    list(APPEND installed ${name})
  endif()
  list(APPEND targets ${name})
endforeach()

foreach(t lodrin4 Lodrin4 ORVALIS Kv4_1dbc bmp2jpg lodrin4-typelib lodrin4-jetreader lodrin4-qt ORVALIS-qt)
  if(NOT t IN_LIST installed)
    message(FATAL_ERROR "without the tests, ${t} is not built or not installed: ${installed}")
  endif()
endforeach()
if(NOT lodrin4-example IN_LIST targets)
  message(FATAL_ERROR "without the tests, the example is not built: ${targets}")
endif()
foreach(t IN LISTS targets)
  if(t MATCHES "^(test_|fuzz_|testsupport|gtest|gmock)|_bench$|^(peak_memory|fake_jetreader|make-samples)$")
    message(FATAL_ERROR "without the tests, ${t} is still built")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target bmp2jpg
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/bin/bmp2jpg)
  message(FATAL_ERROR "building bmp2jpg without the tests failed (${rc}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
