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

# One test program per area, labelled with the area, from every .cpp in tests/<area>.
function(lodrin_tests area)
  cmake_parse_arguments(A "" "TIMEOUT" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(test_${area} ${srcs} ${CMAKE_SOURCE_DIR}/tests/env/test_environment.cpp)
  target_compile_definitions(test_${area} PRIVATE
    LODRIN_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin" LODRIN_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(test_${area} PRIVATE testsupport ${A_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${area}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES NO_PRETTY_TYPES
    PROPERTIES LABELS ${area} TIMEOUT ${A_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

