# liblodrin4 as another program of the suite meets it: the build installed into
# a fresh prefix, the installed tree checked (library with its soname, headers,
# pkg-config file, CMake package, window modules, programs, no test programs or
# benchmarks, RUNPATHs relative to the program), the installed programs run,
# and the example client built against the installed package alone, once
# through pkg-config and once through find_package, and run.
#
#   cmake -DBUILD=<build folder> -DEXAMPLES=<examples source folder>
#         -DHEADERS=<include/lodrin4> -DWORK=<scratch folder> -DCXX=<compiler>
#         "-DFLAGS=<compile and link flags>" -DGENERATOR=<generator>
#         -DPKG_CONFIG=<pkg-config> -DREADELF=<readelf> -DVERSION=<x.y.z>
#         -DBINDIR=<bin> -DLIBDIR=<lib...> -DINCLUDEDIR=<include>
#         -DLIB_FROM_BIN=<libdir relative to bindir>
#         -DREADER_DIR=<folder of the Jet reader> -DJET_FIXTURES=<Jet test databases>
#         -P install.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/example_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/loaded_by.cmake)

set(P ${WORK}/prefix)
# The prefix as a pattern (a folder name may hold "+", "." ...).
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" P_pattern "${P}")
set(bin ${P}/${BINDIR})
set(lib ${P}/${LIBDIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${P})

# ---- the installed tree
string(REGEX REPLACE "\\..*$" "" major "${VERSION}")
set(expected
  ${lib}/liblodrin4.so.${VERSION} ${lib}/liblodrin4.so.${major} ${lib}/liblodrin4.so
  ${lib}/lodrin4-qt.so ${lib}/ORVALIS-qt.so
  ${lib}/pkgconfig/lodrin4.pc ${lib}/cmake/lodrin4/lodrin4Config.cmake
  ${lib}/cmake/lodrin4/lodrin4ConfigVersion.cmake ${lib}/cmake/lodrin4/lodrin4Targets.cmake
  ${bin}/Lodrin4 ${bin}/ORVALIS ${bin}/ORVALIS.texte ${bin}/Kv4_1dbc ${bin}/bmp2jpg ${bin}/lodrin4-typelib
  ${P}/${READER_DIR}/lodrin4-jetreader)
file(GLOB headers RELATIVE ${HEADERS} ${HEADERS}/*)
foreach(h IN LISTS headers)
  list(APPEND expected ${P}/${INCLUDEDIR}/lodrin4/${h})
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ_SYMLINK ${lib}/liblodrin4.so.${major} target)
if(NOT target STREQUAL "liblodrin4.so.${VERSION}")
  message(FATAL_ERROR "liblodrin4.so.${major} points to ${target}")
endif()
run("readelf" ${READELF} -d ${lib}/liblodrin4.so.${VERSION})
if(NOT run_out MATCHES "\\(SONAME\\)[^\n]*\\[liblodrin4\\.so\\.${major}\\]")
  message(FATAL_ERROR "liblodrin4 has not the soname liblodrin4.so.${major}:\n${run_out}")
endif()
file(GLOB_RECURSE installed RELATIVE ${P} ${P}/*)
foreach(f IN LISTS installed)
  get_filename_component(name ${f} NAME)
  if(name MATCHES "^(test_|fuzz_)|_bench$|^peak_memory$|^lodrin4-example$|^make-samples$")
    message(FATAL_ERROR "a test program, benchmark or tool of the build was installed: ${f}")
  endif()
endforeach()

# Programs find liblodrin4 relative to themselves (a program that links no
# library of the tree may carry no RUNPATH); the library and the modules
# need no path of their own. No path of the build tree is left in any.
file(GLOB programs LIST_DIRECTORIES false ${bin}/*)
file(GLOB libraries ${lib}/*.so*)
foreach(f IN LISTS programs libraries)
  if(f MATCHES "\\.texte$")
    continue()
  endif()
  run("readelf ${f}" ${READELF} -d ${f})
  set(paths "")
  if(run_out MATCHES "\\(RPATH\\)")
    message(FATAL_ERROR "${f} carries an RPATH rather than a RUNPATH:\n${run_out}")
  elseif(run_out MATCHES "\\(RUNPATH\\)[^\n]*\\[([^\n]*)\\]")
    set(paths "${CMAKE_MATCH_1}")
  endif()
  if(f IN_LIST programs AND NOT paths STREQUAL "" AND NOT paths STREQUAL "$ORIGIN/${LIB_FROM_BIN}")
    message(FATAL_ERROR "${f}: RUNPATH \"${paths}\", not \"$ORIGIN/${LIB_FROM_BIN}\"")
  elseif(f IN_LIST libraries AND NOT paths STREQUAL "")
    message(FATAL_ERROR "${f}: RUNPATH \"${paths}\", none wanted")
  endif()
endforeach()

# The library of the prefix, not that of the build tree.
function(uses_installed_library program)
  run("ldd ${program}" ldd ${program})
  if(NOT run_out MATCHES "liblodrin4\\.so\\.${major} => ${P_pattern}/")
    message(FATAL_ERROR "${program} does not load liblodrin4 from ${P}:\n${run_out}")
  endif()
endfunction()
uses_installed_library(${bin}/Lodrin4)

# ---- the installed programs run
run("lodrin4-typelib" ${bin}/lodrin4-typelib get CKorConst.KAT_JAHR_DIR)
if(NOT run_out STREQUAL "String \"ka_\"\n")
  message(FATAL_ERROR "installed lodrin4-typelib printed: ${run_out}")
endif()
# Kv4_1dbc finds the reader of Jet files in the prefix and converts with it.
file(COPY ${JET_FIXTURES}/DateTestDatabase.mdb DESTINATION ${WORK}/jet)
file(CHMOD ${WORK}/jet/DateTestDatabase.mdb PERMISSIONS OWNER_READ OWNER_WRITE)
run("installed Kv4_1dbc" ${bin}/Kv4_1dbc ${WORK}/jet/DateTestDatabase.mdb)
if(NOT run_out MATCHES "^converted: [^\n]*/DateTestDatabase\\.mdb")
  message(FATAL_ERROR "installed Kv4_1dbc printed: ${run_out}")
endif()
# ORVALIS with windows finds its window module in the prefix's library folder.
file(MAKE_DIRECTORY ${WORK}/kat)
file(WRITE ${WORK}/x.01s "A\n")
loaded_by("installed ORVALIS with windows" loaded DISPLAY=:0 QT_QPA_PLATFORM=offscreen
          ${bin}/ORVALIS dialog=de file=${WORK}/x.01s errorfile=${WORK}/out.xml catalog=${WORK}/kat)
if(NOT loaded MATCHES "file=${P_pattern}/[^ ]*ORVALIS-qt\\.so")
  message(FATAL_ERROR "installed ORVALIS did not load its window module from ${P}:\n${loaded}")
endif()

# ---- the example against the installed package: pkg-config
set(pc_env ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${lib}/pkgconfig)
run("pkg-config" ${pc_env} ${PKG_CONFIG} --modversion lodrin4)
if(NOT run_out STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "pkg-config --modversion lodrin4 gave ${run_out}")
endif()
run("pkg-config" ${pc_env} ${PKG_CONFIG} --cflags --libs lodrin4)
separate_arguments(pc_flags UNIX_COMMAND "${run_out}")
run("pkg-config" ${pc_env} ${PKG_CONFIG} --variable=libdir lodrin4)
string(STRIP "${run_out}" pc_libdir)
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
run("the example through pkg-config" ${CXX} -std=c++17 ${flags} ${EXAMPLES}/lodrin4-example.cpp ${pc_flags}
    -Wl,-rpath,${pc_libdir} -o ${WORK}/example-pkgconfig)
uses_installed_library(${WORK}/example-pkgconfig)
check_example(${WORK}/example-pkgconfig ${WORK}/run)

# ---- the example against the installed package: find_package
run("configuring the example" ${CMAKE_COMMAND} -S ${EXAMPLES} -B ${WORK}/example-cmake -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}" -DCMAKE_PREFIX_PATH=${P} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${WORK}/example-cmake/CMakeCache.txt found REGEX "^lodrin4_DIR:")
if(NOT found STREQUAL "lodrin4_DIR:PATH=${lib}/cmake/lodrin4")
  message(FATAL_ERROR "find_package(lodrin4) found another package: ${found}")
endif()
run("building the example" ${CMAKE_COMMAND} --build ${WORK}/example-cmake)
uses_installed_library(${WORK}/example-cmake/lodrin4-example)
check_example(${WORK}/example-cmake/lodrin4-example ${WORK}/run)

file(REMOVE_RECURSE ${WORK})
