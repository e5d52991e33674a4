# The error-text table is kept as data (fehlertexte.tsv, UTF-8, tab-separated,
# one row per line after a header line) and compiled into the checker as one
# raw string literal, so the texts reach the program byte for byte, trailing
# and double blanks included.
#
# Included from floors.cmake once the area of this floor exists; run
# with "cmake -DIN=... -DOUT=... -P fehlertexte.cmake" it writes the source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${IN}" daten)
  set(ende ")FEHLERTEXTE\"")
  string(FIND "${daten}" "${ende}" treffer)
  if(NOT treffer EQUAL -1)
    message(FATAL_ERROR "${IN} contains the literal's closing delimiter")
  endif()
  set(quelle "// Generated at build time from src/checker/lauf/fehlertexte.tsv: edit that file, not this one.\n")
  string(APPEND quelle "namespace orvalis {\n")
  string(APPEND quelle "extern const char* const kFehlertexteDaten;\n")
  string(APPEND quelle "const char* const kFehlertexteDaten = R\"FEHLERTEXTE(")
  string(APPEND quelle "${daten}")
  string(APPEND quelle "${ende};\n}  // namespace orvalis\n")
  # Rewrite only on a change, so an unchanged table does not rebuild the checker.
  set(alt "")
  if(EXISTS "${OUT}")
    file(READ "${OUT}" alt)
  endif()
  if(NOT alt STREQUAL quelle)
    file(WRITE "${OUT}" "${quelle}")
  endif()
  return()
endif()

set(_fehlertexte_tsv ${CMAKE_CURRENT_LIST_DIR}/fehlertexte.tsv)
set(_fehlertexte_cpp ${CMAKE_BINARY_DIR}/generated/checker/fehlertexte_daten.cpp)
add_custom_command(
  OUTPUT ${_fehlertexte_cpp}
  COMMAND ${CMAKE_COMMAND} -DIN=${_fehlertexte_tsv} -DOUT=${_fehlertexte_cpp}
          -P ${CMAKE_CURRENT_LIST_DIR}/fehlertexte.cmake
  DEPENDS ${_fehlertexte_tsv} ${CMAKE_CURRENT_LIST_DIR}/fehlertexte.cmake
  COMMENT "Embedding the error-text table"
  VERBATIM)
target_sources(checker_lauf PRIVATE ${_fehlertexte_cpp})
