# A packager's build without the tests (-DBUILD_TESTING=OFF), as a
# distribution makes it: configured for the prefix /usr with the build type
# None, where GoogleTest cannot be found. It has the library, every program,
# the window modules and the example, each installed one with its install
# rule, and nothing of the tests (test programs, fuzz harnesses, benchmarks,
# their support libraries, make-samples). It is built whole and installed into
# a stage, which then holds exactly the installed tree: the programs and the
# library in the multiarch library folder, the window modules in its private
# folder, the template, ORVALIS's texts, the README, the man pages, the
# packages. The staged programs run; one of them names the configuration folder
# of a tree under /usr, /etc/lodrin4, as do the template and its --help.
#
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCXX=<c++ compiler>
#         -DCC=<c compiler> -DGENERATOR=<generator> -DREADELF=<readelf>
#         [-DWERROR=ON: a warning fails the build, as in the build that runs this]
#         [-DLAUNCHER=<compiler launcher, as the project's build has it>]
#         -DJOBS=<parallel jobs> -P without_tests.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/runpath.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/example_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

set(B ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
# What the build files hold, from CMake's file API.
file(WRITE ${B}/.cmake/api/v1/query/codemodel-v2 "")
set(launch)
if(WERROR)
  list(APPEND launch -DLODRIN_WERROR=ON)
endif()
if(LAUNCHER)
  set(launch -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run("configuring without the tests" ${CMAKE_COMMAND} -S ${SOURCE} -B ${B} -G ${GENERATOR} -DBUILD_TESTING=OFF
    -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC} ${launch})

file(GLOB index ${B}/.cmake/api/v1/reply/index-*.json)
file(READ ${index} text)
string(JSON model GET "${text}" reply codemodel-v2 jsonFile)
file(READ ${B}/.cmake/api/v1/reply/${model} text)
string(JSON count LENGTH "${text}" configurations 0 targets)
math(EXPR last "${count} - 1")
set(targets)
set(installed)
foreach(i RANGE ${last})
  string(JSON name GET "${text}" configurations 0 targets ${i} name)
  string(JSON file GET "${text}" configurations 0 targets ${i} jsonFile)
  file(READ ${B}/.cmake/api/v1/reply/${file} target)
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

# ---- built whole, and installed into a stage
run("building without the tests" ${CMAKE_COMMAND} --build ${B} -j ${JOBS})
set(stage ${WORK}/stage)
run("installing without the tests" ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${B})

file(STRINGS ${B}/CMakeCache.txt libdir REGEX "^CMAKE_INSTALL_LIBDIR:")
string(REGEX REPLACE "^[^=]*=" "" libdir "${libdir}")
if(NOT libdir MATCHES "^lib/[^/]+-linux-[^/]+$")
  message(FATAL_ERROR "under /usr the library folder is ${libdir}, not lib/<multiarch>")
endif()
file(READ ${SOURCE}/CMakeLists.txt project)
string(REGEX MATCH "project\\([^)]*VERSION ([0-9.]+)" found "${project}")
set(version ${CMAKE_MATCH_1})
string(REGEX REPLACE "\\..*$" "" major "${version}")
set(expected
  usr/bin/Lodrin4 usr/bin/ORVALIS usr/bin/Kv4_1dbc usr/bin/bmp2jpg usr/bin/lodrin4-typelib
  usr/libexec/lodrin4/lodrin4-jetreader
  usr/${libdir}/liblodrin4.so.${version} usr/${libdir}/liblodrin4.so.${major} usr/${libdir}/liblodrin4.so
  usr/${libdir}/lodrin4/lodrin4-qt.so usr/${libdir}/lodrin4/ORVALIS-qt.so
  usr/${libdir}/pkgconfig/lodrin4.pc usr/${libdir}/cmake/lodrin4/lodrin4Config.cmake
  usr/${libdir}/cmake/lodrin4/lodrin4ConfigVersion.cmake usr/${libdir}/cmake/lodrin4/lodrin4Targets.cmake
  usr/${libdir}/cmake/lodrin4/lodrin4Targets-none.cmake
  usr/share/doc/lodrin4/lodrin4.deploy.example usr/share/doc/lodrin4/README.md
  usr/share/lodrin4/ORVALIS.texte
  usr/share/man/man1/Lodrin4.1 usr/share/man/man1/ORVALIS.1 usr/share/man/man1/Kv4_1dbc.1
  usr/share/man/man1/bmp2jpg.1 usr/share/man/man1/lodrin4-typelib.1 usr/share/man/man5/lodrin4.deploy.5)
file(GLOB headers RELATIVE ${SOURCE}/include/lodrin4 ${SOURCE}/include/lodrin4/*)
foreach(h IN LISTS headers)
  list(APPEND expected usr/include/lodrin4/${h})
endforeach()
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT expected)
list(SORT staged)
if(NOT staged STREQUAL expected)
  set(extra ${staged})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${staged})
  message(FATAL_ERROR "installed without the tests:\nnot expected: ${extra}\nmissing: ${missing}")
endif()

# Nothing installed needs GoogleTest; the programs that link the library find
# it relative to themselves, in the multiarch folder.
foreach(f IN LISTS staged)
  file(READ ${stage}/${f} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46" OR IS_SYMLINK ${stage}/${f})
    continue()
  endif()
  run("readelf" ${READELF} -d ${stage}/${f})
  if(run_out MATCHES "NEEDED[^\n]*(gtest|gmock)")
    message(FATAL_ERROR "${f} needs GoogleTest:\n${run_out}")
  endif()
  runpath_of(${stage}/${f} paths)
  no_current_folder(${stage}/${f} "${paths}")
endforeach()
runpath_of(${stage}/usr/bin/Lodrin4 paths)
if(NOT paths STREQUAL "$ORIGIN/../${libdir}")
  message(FATAL_ERROR "the staged Lodrin4 has the RUNPATH \"${paths}\"")
endif()

# ---- the staged programs run
run("the staged lodrin4-typelib" ${stage}/usr/bin/lodrin4-typelib get CKorConst.KAT_JAHR_DIR)
if(NOT run_out STREQUAL "String \"ka_\"\n")
  message(FATAL_ERROR "the staged lodrin4-typelib printed: ${run_out}")
endif()
# Kv4_1dbc asks for the deployment settings when it converts: beside itself,
# then in the configuration folder of a tree under /usr.
if(NOT EXISTS /etc/lodrin4/lodrin4.deploy)
  execute_process(COMMAND ${stage}/usr/bin/Kv4_1dbc ${WORK}/missing.mdb
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "/usr/bin/lodrin4\\.deploy: not found, nor /etc/lodrin4/lodrin4\\.deploy: ")
    message(FATAL_ERROR "the staged Kv4_1dbc: exit ${rc}\n${out}${err}")
  endif()
endif()
# The template, the man page of the settings and the converter's help name the
# configuration folder of a tree under /usr.
run("the staged Kv4_1dbc --help" ${stage}/usr/bin/Kv4_1dbc --help)
set(help "${run_out}")
file(READ ${stage}/usr/share/doc/lodrin4/lodrin4.deploy.example template)
file(READ ${stage}/usr/share/man/man5/lodrin4.deploy.5 page)
foreach(shipped help template page)
  if(NOT "${${shipped}}" MATCHES "/etc/lodrin4" OR "${${shipped}}" MATCHES "<prefix>/etc/lodrin4")
    message(FATAL_ERROR "the staged ${shipped} does not name /etc/lodrin4:\n${${shipped}}")
  endif()
endforeach()
# The example of the build, against the build's library.
check_example(${B}/bin/lodrin4-example ${WORK}/run)
file(REMOVE_RECURSE ${WORK})
