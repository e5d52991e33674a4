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
# What a floor sees is its view of the build tree (cmake/area.cmake): links
# to its folder, those of the floors below and those of the platform layers
# with their public headers (the error type).

# orvalis_floor(folder [BELOW floor ...]): the area checker_<folder>
# of src/checker/<folder>, linking the floors BELOW it and the platform
# layers, and seeing them and all they see.
function(orvalis_floor floor)
  cmake_parse_arguments(A "" "" "BELOW" ${ARGN})
  list(TRANSFORM A_BELOW PREPEND checker_)
  lodrin_area(checker_${floor} DIRS src/checker/${floor} LINKS ${A_BELOW} platform)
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
lodrin_area(checker_qt DIRS src/checker/fenster/qt QT SEES checker_fenster
            LINKS platform_qt Qt6::Widgets)
