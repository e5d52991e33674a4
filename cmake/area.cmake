# One static library per area: its sources are every .cpp in the named folders,
# so adding a file needs no build edit. An area without sources yet gets an empty one.
# Areas are compiled with hidden symbols: liblodrin4 is made of their objects and
# shows only what include/lodrin4 marks LODRIN4_API (see include/lodrin4/export.h).
function(lodrin_area name)
  cmake_parse_arguments(A "QT" "" "DIRS;LINKS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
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
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LINKS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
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
