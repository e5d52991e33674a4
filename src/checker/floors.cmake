# ORVALIS in floors: each folder of src/checker is an area that links only
# the floors below it, so the linker keeps their order, and that sees as its
# include folders only itself, those floors and the platform layers. ORVALIS
# shares no code with Lodrin4: a header of a floor above, or of the installer,
# the suite, the trace, the constants or the components, does not compile in
# the checker. From the top:
#
#   start/      Main_Start (start-up, command line), Test (the test sequence),
#               Spezialfunktionen (the reference lists)
#   technisch/  parameter check, exchange-file reader, technical test, record
#               checks, the UTF-8 mark
#   inhalt/     the content test of every record type and the position tree
#   veravuv/    the VZK catalogue (VZKVeravuv, VZKKapitel, ...) and the
#               catalogue comparison TestVZK
#   protokoll/  the XML error file
#   lauf/       the run state TestDaten, the records, the record layout, the
#               content lists, the error list and error texts, the run's
#               progress window
#   basis/      helpers: short texts, text buffer, indexed lists, sort, XML,
#               files, code-page conversion, small tests on numbers and codes
#   fenster/    the windows behind their interfaces, the console windows, the
#               window texts; qt/ the Qt windows of ORVALIS's window module
#
# What a floor sees is a folder of the build tree with links to those folders,
# and to the two public headers of include/lodrin4 that the platform layers'
# own headers include (their error type).

set(orvalis_sichten ${CMAKE_BINARY_DIR}/orvalis_sicht)
set(orvalis_lodrin4_koepfe RtError.h export.h)

# The view of a floor: checker/<folder> for itself and each folder it sees,
# platform/, and lodrin4/ with the headers above. Made anew at each configure,
# so a folder that is no longer seen is gone from it.
function(orvalis_sicht name folders)
  set(sicht ${orvalis_sichten}/${name})
  file(REMOVE_RECURSE ${sicht})
  file(MAKE_DIRECTORY ${sicht}/checker ${sicht}/lodrin4)
  foreach(f IN LISTS folders)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/checker/${f} ${sicht}/checker/${f} SYMBOLIC)
  endforeach()
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/platform ${sicht}/platform SYMBOLIC)
  foreach(h IN LISTS orvalis_lodrin4_koepfe)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/include/lodrin4/${h} ${sicht}/lodrin4/${h} SYMBOLIC)
  endforeach()
endfunction()

# orvalis_floor(folder [BELOW floor ...]): the area checker_<folder>
# of src/checker/<folder>, linking the floors BELOW it (and, without their
# include folders, the platform layers) and seeing them and all they see.
function(orvalis_floor floor)
  cmake_parse_arguments(A "" "" "BELOW" ${ARGN})
  set(sieht ${floor})
  set(links)
  foreach(b IN LISTS A_BELOW)
    get_property(darunter GLOBAL PROPERTY orvalis_sieht_${b})
    list(APPEND sieht ${darunter})
    list(APPEND links checker_${b})
  endforeach()
  list(REMOVE_DUPLICATES sieht)
  set_property(GLOBAL PROPERTY orvalis_sieht_${floor} ${sieht})
  orvalis_sicht(${floor} "${sieht}")
  lodrin_area(checker_${floor} DIRS src/checker/${floor}
              INCLUDES ${orvalis_sichten}/${floor}
              LINKS ${links} $<LINK_ONLY:platform>)
endfunction()

orvalis_floor(basis)
orvalis_floor(fenster)
orvalis_floor(lauf BELOW basis fenster)
include(${CMAKE_CURRENT_LIST_DIR}/lauf/fehlertexte.cmake)
orvalis_floor(technisch BELOW lauf basis)
orvalis_floor(inhalt BELOW lauf basis)
orvalis_floor(veravuv BELOW lauf basis)
orvalis_floor(protokoll BELOW lauf basis)
orvalis_floor(start BELOW technisch inhalt veravuv protokoll lauf basis)
# All of the checker, as the program, the tests and the benchmarks link it.
add_library(checker INTERFACE)
target_link_libraries(checker INTERFACE checker_start)

# Its Qt windows, in ORVALIS's window module: they know the checker only
# through the interfaces of fenster/Fenster.h, whose header they see but
# whose floor they do not link; they link nothing of the program.
orvalis_sicht(qt fenster)
lodrin_area(checker_qt DIRS src/checker/fenster/qt QT INCLUDES ${orvalis_sichten}/qt
            LINKS $<LINK_ONLY:platform_qt> Qt6::Widgets)
