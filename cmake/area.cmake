# One static library per area: its sources are every .cpp in the named folders,
# so adding a file needs no build edit. An area without sources yet gets an empty one.
# Areas are compiled with hidden symbols: liblodrin4 is made of their objects and
# shows only what include/lodrin4 marks LODRIN4_API (see include/lodrin4/export.h).
#
# An area sees, as its include folder, only what it may use: its own folders
# and public headers (HEADERS, of include/lodrin4), and all that each area it
# links or names in SEES (headers it uses without linking) sees, since a
# header of an area includes those of the areas below it. A header of any
# other area does not compile in it, so the floors of the house hold by the
# build rather than by habit. What an area links of the others gives it their
# objects, not their include folders; a target that links an area sees what
# the area sees.
set(LODRIN_VIEWS ${CMAKE_BINARY_DIR}/views)

function(lodrin_area name)
  cmake_parse_arguments(A "QT" "" "DIRS;LINKS;SEES;HEADERS" ${ARGN})
  set(srcs)
  set(folders)
  foreach(d IN LISTS A_DIRS)
    if(NOT d MATCHES "^src/(.+)$")
      message(FATAL_ERROR "area ${name}: ${d} is not a folder of src/")
    endif()
    list(APPEND folders ${CMAKE_MATCH_1})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
    if(A_QT)
      file(GLOB h CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.h)
      list(APPEND srcs ${h})
    endif()
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  set_property(GLOBAL APPEND PROPERTY LODRIN_AREAS ${name})
  set_property(GLOBAL PROPERTY lodrin_own_folders_${name} ${folders})
  set_property(GLOBAL PROPERTY lodrin_own_headers_${name} ${A_HEADERS})
  get_property(areas GLOBAL PROPERTY LODRIN_AREAS)
  set(links)
  set(below ${A_SEES})
  foreach(l IN LISTS A_LINKS)
    if(l IN_LIST areas)
      list(APPEND links $<LINK_ONLY:${l}>)
      list(APPEND below ${l})
    else()
      list(APPEND links ${l})
    endif()
  endforeach()
  _lodrin_sees(${name} "${folders}" "${A_HEADERS}" "${below}")
  target_include_directories(${name} PUBLIC ${LODRIN_VIEWS}/${name})
  target_link_libraries(${name} PUBLIC ${links})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# lodrin_sees(target area ...): a target that is no area (a program made of
# areas' objects) sees what the areas named see, and nothing else.
function(lodrin_sees target)
  _lodrin_sees(${target} "" "" "${ARGN}")
  target_include_directories(${target} PRIVATE ${LODRIN_VIEWS}/${target})
endfunction()

# The view of name: a folder of the build tree that holds, under the names the
# code includes them by, links to the headers (every file but the sources) of
# each folder seen (a subfolder only where it is seen itself) and in lodrin4/
# to the public headers seen.
# Made anew at each configure; a file added to a folder seen reconfigures.
function(_lodrin_sees name folders headers below)
  get_property(areas GLOBAL PROPERTY LODRIN_AREAS)
  foreach(b IN LISTS below)
    if(NOT b IN_LIST areas)
      message(FATAL_ERROR "${name} sees ${b}, which is no area declared before it")
    endif()
    get_property(f GLOBAL PROPERTY lodrin_view_folders_${b})
    get_property(h GLOBAL PROPERTY lodrin_view_headers_${b})
    list(APPEND folders ${f})
    list(APPEND headers ${h})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(REMOVE_DUPLICATES headers)
  set_property(GLOBAL PROPERTY lodrin_view_folders_${name} ${folders})
  set_property(GLOBAL PROPERTY lodrin_view_headers_${name} ${headers})
  set(view ${LODRIN_VIEWS}/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(f IN LISTS folders)
    file(MAKE_DIRECTORY ${view}/${f})
    # Each folder listed once, however many views show it.
    get_property(listed GLOBAL PROPERTY lodrin_listed_${f})
    if(NOT listed)
      file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${CMAKE_SOURCE_DIR}/src/${f}
           ${CMAKE_SOURCE_DIR}/src/${f}/*)
      list(FILTER files EXCLUDE REGEX "\\.cpp$")
      set_property(GLOBAL PROPERTY lodrin_files_${f} ${files})
      set_property(GLOBAL PROPERTY lodrin_listed_${f} TRUE)
    endif()
    get_property(files GLOBAL PROPERTY lodrin_files_${f})
    foreach(file IN LISTS files)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${f}/${file} ${view}/${f}/${file} SYMBOLIC)
    endforeach()
  endforeach()
  foreach(h IN LISTS headers)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/include/lodrin4/${h})
      message(FATAL_ERROR "${name}: no public header include/lodrin4/${h}")
    endif()
    file(MAKE_DIRECTORY ${view}/lodrin4)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/include/lodrin4/${h} ${view}/lodrin4/${h} SYMBOLIC)
  endforeach()
endfunction()

# One test program per area, labelled with the area, from every .cpp in
# tests/<area> (or the folder DIR names).
function(lodrin_tests area)
  cmake_parse_arguments(A "" "TIMEOUT;DIR" "LINKS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${area})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${A_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(test_${area} ${srcs} ${CMAKE_SOURCE_DIR}/tests/env/test_environment.cpp)
  target_compile_definitions(test_${area} PRIVATE
    LODRIN_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin" LODRIN_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}"
    LODRIN_JET_FIXTURES_DIR="${LODRIN_JET_FIXTURES}")
  target_link_libraries(test_${area} PRIVATE testsupport ${A_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${area}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES NO_PRETTY_TYPES
    PROPERTIES LABELS ${area} TIMEOUT ${A_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A program links either the shared library made of some areas or those areas
# themselves, never both: with both it would carry two copies of the automation
# layer, each with its own type library and its own registration of every class.
# Called once every target is known.
function(lodrin_check_one_copy library)
  set(areas ${ARGN})
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY" OR t STREQUAL library)
        continue()
      endif()
      # Everything the target links, directly or through the libraries it links.
      set(linked)
      get_target_property(todo ${t} LINK_LIBRARIES)
      while(todo)
        list(POP_FRONT todo item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(TARGET "${item}")
          get_target_property(aliased ${item} ALIASED_TARGET)
          if(aliased)
            set(item ${aliased})
          endif()
        endif()
        if(NOT TARGET "${item}" OR item IN_LIST linked)
          continue()
        endif()
        list(APPEND linked ${item})
        get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
        if(more)
          list(APPEND todo ${more})
        endif()
      endwhile()
      if(library IN_LIST linked)
        foreach(a IN LISTS areas)
          if(a IN_LIST linked)
            message(FATAL_ERROR "${t} links both ${library} and the area ${a} it is made of")
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
endfunction()
