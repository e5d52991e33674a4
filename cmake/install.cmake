# What `cmake --install <build> [--prefix P]` puts where (GNUInstallDirs under
# CMAKE_INSTALL_PREFIX or P):
#
#   bin/                    Lodrin4, ORVALIS, Kv4_1dbc, bmp2jpg, lodrin4-typelib
#   libexec/lodrin4/        lodrin4-jetreader, the reader of Jet files that the
#                           conversion starts as a child process of its own
#   <libdir>/               liblodrin4.so.4.0.0 with liblodrin4.so.4 and liblodrin4.so
#   <libdir>/lodrin4/       the window modules lodrin4-qt.so and ORVALIS-qt.so, which
#                           only the programs and the library open
#   include/lodrin4/        the public headers
#   <libdir>/pkgconfig/     lodrin4.pc
#   <libdir>/cmake/lodrin4/ the CMake package: find_package(lodrin4), target lodrin4::lodrin4
#   share/lodrin4/          ORVALIS.texte, the texts of ORVALIS's about box as shipped
#   share/doc/lodrin4/      lodrin4.deploy.example, the template of the deployment settings,
#                           and README.md
#   share/man/man1/         Lodrin4.1, ORVALIS.1, Kv4_1dbc.1, bmp2jpg.1, lodrin4-typelib.1
#   share/man/man5/         lodrin4.deploy.5
#
# The template, ORVALIS.texte and the man pages name the configuration folder
# as this build reads it (apps/CMakeLists.txt).
#
# <libdir> is lib, or lib/<multiarch> under the prefix /usr. The deployment
# settings for many users go to <prefix>/etc/lodrin4 (LODRIN_CONFIG_DIR),
# which the deployer makes. The programs find liblodrin4 through a RUNPATH
# relative to themselves, and the window modules in the lodrin4 folder of the
# library folder of their tree (src/platform/window_module.cpp); the library
# finds its module from where it lies. Test programs, benchmarks and the
# sample maker are not installed.
include(CMakePackageConfigHelpers)

set(lodrin_programs Lodrin4 ORVALIS Kv4_1dbc bmp2jpg lodrin4-typelib)
# The programs that link liblodrin4.
set(lodrin_library_programs Lodrin4 lodrin4-typelib)
# RUNPATHs. CMake would link the build tree's files with a RUNPATH of its own
# and rewrite it on installation, padded with ":" for the rewrite: an empty
# entry, which the loader takes for the current folder, so a library planted
# there would be loaded. So every installed file is linked with the RUNPATH it
# keeps in the build tree, and the installation sets the installed one itself
# (in place: the new one is never longer, and no byte of the old one stays).
# Only the programs that link liblodrin4 carry one: in the build tree the lib
# folder beside them and its absolute path (for copies that tests put
# elsewhere), installed the library folder relative to them.
set_target_properties(${lodrin_programs} lodrin4-jetreader lodrin4 lodrin4-qt ORVALIS-qt PROPERTIES
                      BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "")
set(lodrin_build_rpath "$ORIGIN/../lib" "${CMAKE_BINARY_DIR}/lib")
if(NOT LODRIN_LIB_FROM_BIN STREQUAL "../lib")
  list(APPEND lodrin_build_rpath "$ORIGIN/${LODRIN_LIB_FROM_BIN}")  # room for the installed one
endif()
set_target_properties(${lodrin_library_programs} PROPERTIES INSTALL_RPATH "${lodrin_build_rpath}")
install(TARGETS ${lodrin_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(lodrin_installed_bin "\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}")
else()
  set(lodrin_installed_bin "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
foreach(p IN LISTS lodrin_library_programs)
  install(CODE "file(RPATH_SET FILE \"${lodrin_installed_bin}/$<TARGET_FILE_NAME:${p}>\"
                               NEW_RPATH \"\$ORIGIN/${LODRIN_LIB_FROM_BIN}\")")
endforeach()
# ORVALIS reads its deployment texts from the configuration folder (the
# deployer's), else from the data folder of its tree (as shipped).
install(FILES ${CMAKE_BINARY_DIR}/share/lodrin4/ORVALIS.texte DESTINATION ${CMAKE_INSTALL_DATADIR}/lodrin4)
# A man page for each program in bin, and one for the deployment settings.
foreach(page IN LISTS LODRIN_MAN_PAGES)
  get_filename_component(dir ${page} DIRECTORY)
  get_filename_component(section_dir ${dir} NAME)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section_dir})
endforeach()
install(TARGETS lodrin4-qt ORVALIS-qt LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lodrin4)
# Found by the conversion relative to the program or the library that starts it.
install(TARGETS lodrin4-jetreader RUNTIME DESTINATION ${LODRIN_READER_INSTALL_DIR})
# The deployer makes lodrin4.deploy from it; the man pages point to the README.
install(FILES ${CMAKE_BINARY_DIR}/docs/lodrin4.deploy.example ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS lodrin4 EXPORT lodrin4Targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/lodrin4 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The CMake package: relocatable, so an installed tree may be moved.
set(lodrin_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lodrin4)
install(EXPORT lodrin4Targets NAMESPACE lodrin4:: DESTINATION ${lodrin_cmake_dir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/lodrin4Config.cmake.in
                              ${CMAKE_BINARY_DIR}/package/lodrin4Config.cmake
                              INSTALL_DESTINATION ${lodrin_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/lodrin4ConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/lodrin4Config.cmake ${CMAKE_BINARY_DIR}/package/lodrin4ConfigVersion.cmake
        DESTINATION ${lodrin_cmake_dir})

# The pkg-config file, relocatable as well: its prefix is found from the
# folder the file lies in.
set(lodrin_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH lodrin_prefix_from_pc ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" lodrin_prefix_from_pc "${lodrin_prefix_from_pc}")
foreach(dir INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(lodrin_pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(lodrin_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/lodrin4.pc.in ${CMAKE_BINARY_DIR}/package/lodrin4.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/lodrin4.pc DESTINATION ${lodrin_pc_dir})
