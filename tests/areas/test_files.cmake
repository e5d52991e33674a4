# Every source file of src/ finds its test by its name: beside it
# in tests/, src/<area>/<folder>/x.cpp tested in tests/<area>/<folder>/test_x.cpp
# (the name in lower case), or, where one test file covers several sources,
# in another test file of that folder that names x.cpp in its first line (one
# of another folder of the area names it with its folder, <folder>/x.cpp).
#
#   cmake -DSOURCE=<checkout> -DAREAS=<area;...> -P test_files.cmake
#
# The areas named must be every folder of src/.
if(NOT SOURCE OR NOT AREAS)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<checkout> -DAREAS=<area;...> -P test_files.cmake")
endif()

set(missing)
set(count 0)
# Every folder of src/ is an area the list names, so a new one is held too.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE}/src ${SOURCE}/src/*)
foreach(folder IN LISTS folders)
  list(FIND AREAS ${folder} named)
  if(IS_DIRECTORY ${SOURCE}/src/${folder} AND named EQUAL -1)
    message(FATAL_ERROR "src/${folder} is an area the list of areas (AREAS) does not name")
  endif()
endforeach()
foreach(area IN LISTS AREAS)
  if(NOT IS_DIRECTORY ${SOURCE}/src/${area})
    message(FATAL_ERROR "no area src/${area}")
  endif()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE}/src/${area} ${SOURCE}/src/${area}/*.cpp)
  foreach(source IN LISTS sources)
    math(EXPR count "${count} + 1")
    get_filename_component(folder ${source} DIRECTORY)
    get_filename_component(stem ${source} NAME_WE)
    string(TOLOWER ${stem} lower)
    set(tests ${SOURCE}/tests/${area})
    if(folder)
      string(APPEND tests /${folder})
    endif()
    if(EXISTS ${tests}/test_${lower}.cpp OR EXISTS ${tests}/test_${stem}.cpp)
      continue()
    endif()
    # A test file of the folder that names the source in its first line, or
    # one of another folder of the area that names it with its folder
    # ("lauf/Inhaltslisten.cpp").
    set(named FALSE)
    file(GLOB_RECURSE candidates LIST_DIRECTORIES false ${SOURCE}/tests/${area}/*.cpp)
    foreach(candidate IN LISTS candidates)
      get_filename_component(where ${candidate} DIRECTORY)
      if(where STREQUAL tests)
        set(name "${stem}")
      elseif(folder)
        set(name "${folder}/${stem}")
      else()
        continue()
      endif()
      file(STRINGS ${candidate} first LIMIT_COUNT 1)
      if(first MATCHES "(^|[^A-Za-z0-9_/])${name}\\.cpp([^A-Za-z0-9_]|$)")
        set(named TRUE)
        break()
      endif()
    endforeach()
    if(NOT named)
      file(RELATIVE_PATH where ${SOURCE} ${tests})
      list(APPEND missing "src/${area}/${source}: no ${where}/test_${lower}.cpp, and no test file there names ${stem}.cpp in its first line")
    endif()
  endforeach()
endforeach()

if(missing)
  list(LENGTH missing n)
  string(REPLACE ";" "\n  " lines "${missing}")
  message(FATAL_ERROR "${n} of ${count} source files have no test file by name:\n  ${lines}")
endif()
message(STATUS "${count} source files of ${AREAS}: each has its test file by name")
