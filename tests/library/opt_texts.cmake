# A build configured for the prefix /opt/<name> reads its configuration folder
# at /etc/opt/<name>/lodrin4 (GNUInstallDirs): its shipped texts name that
# folder, not "<prefix>/etc/lodrin4", which would send the deployer to a folder
# the programs never read. Only what the build makes of its texts is made: the
# deployment template, ORVALIS's texts, the help texts and the man pages.
#
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCXX=<c++ compiler>
#         -DCC=<c compiler> -DGENERATOR=<generator>
#         [-DWERROR=ON: a warning fails the build, as in the build that runs this]
#         [-DLAUNCHER=<compiler launcher>]
#         -P opt_texts.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

set(B ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
set(launch)
if(WERROR)
  list(APPEND launch -DLODRIN_WERROR=ON)
endif()
if(LAUNCHER)
  set(launch -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run("configuring for /opt/korvo" ${CMAKE_COMMAND} -S ${SOURCE} -B ${B} -G ${GENERATOR} -DBUILD_TESTING=OFF
    -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/opt/korvo -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_C_COMPILER=${CC} ${launch})
run("making the shipped texts" ${CMAKE_COMMAND} --build ${B} --target shipped_docs)

set(folder /etc/opt/korvo/lodrin4)
foreach(f docs/lodrin4.deploy.example share/lodrin4/ORVALIS.texte docs/help/Kv4_1dbc/help_text.h
          docs/help/Lodrin4/help_text.h docs/help/ORVALIS/help_text.h docs/man/man5/lodrin4.deploy.5
          docs/man/man1/Lodrin4.1)
  file(READ ${B}/${f} text)
  string(FIND "${text}" "${folder}" named)
  string(FIND "${text}" "<prefix>/etc/lodrin4" general)
  if(named LESS 0 OR NOT general LESS 0)
    message(FATAL_ERROR "${f} of a build for /opt/korvo does not name ${folder}:\n${text}")
  endif()
endforeach()
file(READ ${B}/docs/lodrin4.deploy.example template)
string(FIND "${template}" "install -d -m 755 ${folder}\n" made)
string(FIND "${template}" "${folder}/lodrin4.deploy\n" placed)
if(made LESS 0 OR placed LESS 0)
  message(FATAL_ERROR "the template's commands do not make ${folder}:\n${template}")
endif()
file(REMOVE_RECURSE ${WORK})
