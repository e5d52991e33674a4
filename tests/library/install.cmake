# liblodrin4 as another program of the suite meets it: the build installed into
# a fresh prefix, the installed tree checked (library with its soname, headers,
# pkg-config file, CMake package, window modules in their private folder,
# programs, the deployment template naming the configuration folder as the
# build reads it, ORVALIS's texts in the data folder, the README, the man pages
# readable with man -l, no test programs or benchmarks), the
# RUNPATHs of the installed tree and of the build tree (relative to the program
# or absolute, never an empty entry, which would be the current folder), the
# installed programs run (also in a folder holding planted libraries), the
# packages asking a client for nothing the library is built on, the
# deployment settings of the tree's configuration folder read by another user
# through the group of the file, a staged installation free of the stage's
# path, and the example client built against the installed package alone,
# once through pkg-config and once through find_package, and run.
#
#   cmake -DBUILD=<build folder> -DEXAMPLES=<examples source folder>
#         -DHEADERS=<include/lodrin4> -DWORK=<scratch folder> -DCXX=<compiler>
#         "-DFLAGS=<compile and link flags>" -DGENERATOR=<generator>
#         -DPKG_CONFIG=<pkg-config> -DREADELF=<readelf> -DVERSION=<x.y.z>
#         -DBINDIR=<bin> -DLIBDIR=<lib...> -DINCLUDEDIR=<include> -DDOCDIR=<share/doc/lodrin4>
#         -DDATADIR=<share> -DMANDIR=<share/man>
#         -DLIB_FROM_BIN=<libdir relative to bindir>
#         -DCONFIG_FROM_BIN=<configuration folder relative to bindir, or absolute>
#         -DREADER_DIR=<folder of the Jet reader> -DJET_FIXTURES=<Jet test databases>
#         -P install.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/example_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/loaded_by.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/runpath.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

set(P ${WORK}/prefix)
# The prefix as a pattern (a folder name may hold "+", "." ...).
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" P_pattern "${P}")
set(bin ${P}/${BINDIR})
set(lib ${P}/${LIBDIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${P})

# ---- the installed tree
string(REGEX REPLACE "\\..*$" "" major "${VERSION}")
set(expected
  ${lib}/liblodrin4.so.${VERSION} ${lib}/liblodrin4.so.${major} ${lib}/liblodrin4.so
  ${lib}/lodrin4/lodrin4-qt.so ${lib}/lodrin4/ORVALIS-qt.so ${P}/${DOCDIR}/lodrin4.deploy.example
  ${lib}/pkgconfig/lodrin4.pc ${lib}/cmake/lodrin4/lodrin4Config.cmake
  ${lib}/cmake/lodrin4/lodrin4ConfigVersion.cmake ${lib}/cmake/lodrin4/lodrin4Targets.cmake
  ${bin}/Lodrin4 ${bin}/ORVALIS ${bin}/Kv4_1dbc ${bin}/bmp2jpg ${bin}/lodrin4-typelib
  ${P}/${READER_DIR}/lodrin4-jetreader ${P}/${DATADIR}/lodrin4/ORVALIS.texte ${P}/${DOCDIR}/README.md)
set(man_pages man1/Lodrin4.1 man1/ORVALIS.1 man1/Kv4_1dbc.1 man1/bmp2jpg.1 man1/lodrin4-typelib.1
    man5/lodrin4.deploy.5)
foreach(page IN LISTS man_pages)
  list(APPEND expected ${P}/${MANDIR}/${page})
endforeach()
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
# Only the library and its links in the public library folder.
file(GLOB public RELATIVE ${lib} ${lib}/*.so*)
if(NOT public STREQUAL "liblodrin4.so;liblodrin4.so.${major};liblodrin4.so.${VERSION}")
  message(FATAL_ERROR "in the public library folder ${lib}: ${public}")
endif()
# The template the messages name, as the build made it: it names the
# configuration folder as the build reads it, as do ORVALIS's texts; nothing
# of them stays in bin.
file(READ ${P}/${DOCDIR}/lodrin4.deploy.example template)
file(READ ${BUILD}/docs/lodrin4.deploy.example made)
if(NOT template STREQUAL made)
  message(FATAL_ERROR "the installed deployment template differs from the build's")
endif()
if(IS_ABSOLUTE "${CONFIG_FROM_BIN}")
  set(config_shown "${CONFIG_FROM_BIN}")
else()
  set(config_shown "<prefix>/etc/lodrin4")
endif()
file(READ ${P}/${DATADIR}/lodrin4/ORVALIS.texte texte)
foreach(shipped template texte)
  string(FIND "${${shipped}}" "${config_shown}/lodrin4.deploy" named_deploy)
  string(FIND "${${shipped}}" "${config_shown}" named)
  if(named LESS 0 OR (shipped STREQUAL "template" AND named_deploy LESS 0))
    message(FATAL_ERROR "the installed ${shipped} does not name the configuration folder ${config_shown}")
  endif()
endforeach()
file(GLOB in_bin ${bin}/*.texte)
if(in_bin)
  message(FATAL_ERROR "texts installed in bin: ${in_bin}")
endif()
# Each man page reads with man -l, without a warning of its formatter.
foreach(page IN LISTS man_pages)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 man --warnings -l ${P}/${MANDIR}/${page}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  get_filename_component(name ${page} NAME_WLE)
  string(TOUPPER "${name}" title)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^${title}\\(" OR NOT out MATCHES "
NAME
")
    message(FATAL_ERROR "man -l ${page}: exit ${rc}
${err}
${out}")
  endif()
endforeach()

# The build tree's programs and libraries.
file(GLOB build_files LIST_DIRECTORIES false ${BUILD}/bin/* ${BUILD}/lib/*.so*)
foreach(f IN LISTS build_files)
  file(READ ${f} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()  # not ELF
  endif()
  runpath_of(${f} paths)
  no_current_folder(${f} "${paths}")
endforeach()

# Programs that link liblodrin4 find it relative to themselves; the other
# programs, the reader, the library and the modules carry no RUNPATH. No path
# of the build tree is left in any.
file(GLOB programs LIST_DIRECTORIES false ${bin}/*)
file(GLOB libraries ${lib}/*.so* ${lib}/lodrin4/*.so)
foreach(f IN LISTS programs libraries ${P}/${READER_DIR}/lodrin4-jetreader)
  runpath_of(${f} paths)
  get_filename_component(name ${f} NAME)
  if(name MATCHES "^(Lodrin4|lodrin4-typelib)$")
    set(wanted "$ORIGIN/${LIB_FROM_BIN}")
  else()
    set(wanted "")
  endif()
  if(NOT paths STREQUAL wanted)
    message(FATAL_ERROR "${f}: RUNPATH \"${paths}\", not \"${wanted}\"")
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
# The inspection tool shows the installed library: it links it, it has no copy of its own.
uses_installed_library(${bin}/lodrin4-typelib)
file(SIZE ${bin}/lodrin4-typelib tool_size)
file(SIZE ${lib}/liblodrin4.so.${VERSION} library_size)
math(EXPR tool_limit "${library_size} / 10")
if(tool_size GREATER tool_limit)
  message(FATAL_ERROR "lodrin4-typelib (${tool_size} bytes) carries a copy of the library (${library_size} bytes)")
endif()

# ---- the installed programs run, also in a folder where libraries of the
# names they load were planted (a suite folder copied from Windows may hold
# anything): those are never loaded.
file(MAKE_DIRECTORY ${WORK}/planted)
foreach(name libsqlite3.so.0 libstdc++.so.6 liblodrin4.so.${major} libc.so.6 libzip.so.4)
  file(WRITE ${WORK}/planted/${name} "x")
endforeach()
foreach(tool ${bin}/lodrin4-typelib ${BUILD}/bin/lodrin4-typelib)
  execute_process(COMMAND ${tool} get CKorConst.KAT_JAHR_DIR WORKING_DIRECTORY ${WORK}/planted
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "String \"ka_\"\n")
    message(FATAL_ERROR "${tool} in a folder of planted libraries: exit ${rc}\n${out}${err}")
  endif()
endforeach()
# Kv4_1dbc finds the reader of Jet files in the prefix and converts with it,
# with the workgroup password of the settings beside it (for this step only:
# the tree's own configuration folder is checked below).
file(COPY ${JET_FIXTURES}/DateTestDatabase.mdb DESTINATION ${WORK}/jet)
file(CHMOD ${WORK}/jet/DateTestDatabase.mdb PERMISSIONS OWNER_READ OWNER_WRITE)
file(WRITE ${bin}/lodrin4.deploy "[Deployment]\r\nWorkgroupPassword=Kv4pw\r\n")
file(CHMOD ${bin}/lodrin4.deploy PERMISSIONS OWNER_READ OWNER_WRITE)
run("installed Kv4_1dbc" ${bin}/Kv4_1dbc ${WORK}/jet/DateTestDatabase.mdb)
file(REMOVE ${bin}/lodrin4.deploy)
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

# ---- the deployment settings of a tree that many users run: in its
# configuration folder, owned by root, readable by the group of the suite's
# users (here the group 4242), each user's scratch folder in their home
# folder. Another user (nobody) in that group installs the sample delivery
# with the installed Lodrin4 (the settings found from the library's folder)
# and has Kv4_1dbc replace a workgroup file (found from the program's);
# outside the group the file cannot be read, and the programs say so. The
# tree is moved to a folder every user may reach.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(SETPRIV setpriv)
if(NOT uid STREQUAL "0" OR NOT SETPRIV)
  message(STATUS "not root or no setpriv: the deployment settings of many users are not checked")
elseif(IS_ABSOLUTE "${CONFIG_FROM_BIN}")
  message(STATUS "configuration folder ${CONFIG_FROM_BIN} outside the prefix: not checked")
else()
  string(RANDOM LENGTH 10 tag)
  set(shared /tmp/lodrin4-install-check-${tag})
  file(MAKE_DIRECTORY ${shared})
  set(open_folder DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                  WORLD_READ WORLD_EXECUTE)
  file(CHMOD ${shared} ${open_folder})
  run("moving the tree" cp -a ${P} ${shared}/prefix)
  set(sbin ${shared}/prefix/${BINDIR})
  set(etc ${sbin}/${CONFIG_FROM_BIN})
  file(MAKE_DIRECTORY ${etc})
  file(CHMOD ${etc} ${open_folder})
  # The user's own folder: the sample suite, and a Jet file under a workgroup file's name.
  set(user ${shared}/user)
  run("make-samples" ${BUILD}/bin/make-samples ${user}/samples)
  file(READ ${user}/samples/suite/bin/lodrin4.deploy sample_settings)
  string(REGEX MATCH "WorkgroupPassword=([^\r\n]*)" found "${sample_settings}")
  set(secret "${CMAKE_MATCH_1}")
  file(WRITE ${etc}/lodrin4.deploy
       "[Deployment]\r\nWorkgroupPassword=${secret}\r\nScratchFolder=~/.lodrin4-scratch\r\n")
  run("chown" chown 0:4242 ${etc}/lodrin4.deploy)
  run("chmod" chmod 0640 ${etc}/lodrin4.deploy)
  file(COPY ${JET_FIXTURES}/DateTestDatabase.mdb DESTINATION ${user})
  file(RENAME ${user}/DateTestDatabase.mdb ${user}/korvo.mdw)
  file(COPY_FILE ${user}/korvo.mdw ${user}/outside.mdw)
  run("chmod" chmod -R u+w ${user})
  run("chown" chown -R 65534:65534 ${user})
  function(as_nobody out_var groups)
    execute_process(COMMAND ${SETPRIV} --reuid=65534 --regid=65534 ${groups} --
                            ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY HOME=${user} ${ARGN}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(out MATCHES "${secret}" OR err MATCHES "${secret}")
      message(FATAL_ERROR "the password was printed")
    endif()
    set(${out_var} "${rc}\n${out}${err}" PARENT_SCOPE)
  endfunction()
  set(suite ${user}/samples/suite)
  set(line "${suite}/prog\\;${suite}/inst\\;2012\\;1")  # one argument (the ";" kept through the function)
  as_nobody(lodrin4 --groups=4242 ${sbin}/Lodrin4 "${line}")
  if(NOT lodrin4 MATCHES "^0\n" OR lodrin4 MATCHES "lodrin4\\.deploy" OR NOT IS_DIRECTORY ${user}/.lodrin4-scratch
     OR NOT EXISTS ${suite}/katalog/ka_12/N2411112.ka1)
    message(FATAL_ERROR "Lodrin4 as another user of the group:\n${lodrin4}")
  endif()
  as_nobody(kv4 --groups=4242 ${sbin}/Kv4_1dbc ${user}/korvo.mdw)
  if(NOT kv4 MATCHES "^0\nworkgroup replaced: [^\n]*/korvo\\.mdw" OR kv4 MATCHES "lodrin4\\.deploy")
    message(FATAL_ERROR "Kv4_1dbc as another user of the group:\n${kv4}")
  endif()
  set(unreadable "/etc/lodrin4/lodrin4\\.deploy: cannot be read: no workgroup password and no scratch folder")
  as_nobody(lodrin4 --clear-groups ${sbin}/Lodrin4 "${line}")
  if(NOT lodrin4 MATCHES "^2\n" OR NOT lodrin4 MATCHES "${unreadable}")
    message(FATAL_ERROR "Lodrin4 as another user outside the group:\n${lodrin4}")
  endif()
  as_nobody(kv4 --clear-groups ${sbin}/Kv4_1dbc ${user}/outside.mdw)
  if(NOT kv4 MATCHES "^1\n" OR NOT kv4 MATCHES "${unreadable}"
     OR NOT kv4 MATCHES "failed: [^\n]*/outside\\.mdw: the deployment settings give no workgroup password")
    message(FATAL_ERROR "Kv4_1dbc as another user outside the group:\n${kv4}")
  endif()
  file(REMOVE_RECURSE ${shared})
endif()

# ---- a staged installation (DESTDIR) holds no path of the stage
set(stage ${WORK}/stage)
run("staged cmake --install" ${CMAKE_COMMAND} -E env DESTDIR=${stage}
    ${CMAKE_COMMAND} --install ${BUILD} --prefix /opt/lodrin4-staged)
execute_process(COMMAND grep -rlF -e ${stage} ${stage} OUTPUT_VARIABLE staged_paths)
if(NOT staged_paths STREQUAL "")
  message(FATAL_ERROR "files of the staged installation name the stage:\n${staged_paths}")
endif()
runpath_of(${stage}/opt/lodrin4-staged/${BINDIR}/Lodrin4 paths)
if(NOT paths STREQUAL "$ORIGIN/${LIB_FROM_BIN}")
  message(FATAL_ERROR "staged Lodrin4: RUNPATH \"${paths}\"")
endif()
file(REMOVE_RECURSE ${stage})

# ---- the example against the installed package: pkg-config
# The library is shared, and its headers name nothing it is built on (SQLite,
# OpenSSL, libmspack, libzip, libidn2, Qt): its packages ask a client for none
# of them. pkg-config sees the installed file alone, also for a static link's
# flags; the CMake package looks for no other package.
set(pc_env ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${lib}/pkgconfig PKG_CONFIG_PATH=)
run("pkg-config --static" ${pc_env} ${PKG_CONFIG} --static --cflags --libs lodrin4)
file(GLOB package_files ${lib}/cmake/lodrin4/*.cmake)
foreach(f IN LISTS package_files)
  file(READ ${f} text)
  if(text MATCHES "find_dependency|(SQLite|OpenSSL|PkgConfig|Threads|Qt6|JPEG)::")
    message(FATAL_ERROR "${f} asks for what the library is built on")
  endif()
endforeach()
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
