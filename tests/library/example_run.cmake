# Runs the example client of liblodrin4 on a generated program folder with a
# korvo.ini and compares what it prints; included by the library's checks.
#
#   check_example(<lodrin4-example> <scratch folder>)
function(check_example example work)
  set(prog ${work}/prog)
  file(REMOVE_RECURSE ${prog})
  file(MAKE_DIRECTORY ${prog})
  # The suite writes its ini files with CR LF.
  set(ini
    "[Dateien]"
    "ProjektPfad=C:\\Korvo\\Projekte"
    "VeravuvPfad=C:\\Korvo\\Kataloge"
    "StammPfad=C:\\Korvo\\Stamm"
    "LogoPfad=C:\\Korvo\\Logo"
    "BitmapPfad=C:\\Korvo\\Bitmap"
    "RapportPfad=C:\\Korvo\\Rapport"
    "SIAPfad=C:\\Korvo\\SIA"
    "DiversPfad=C:\\Korvo\\Divers"
    "[Namen]"
    "DbDelay=250")
  string(REPLACE ";" "\r\n" text "${ini}")
  file(WRITE ${prog}/korvo.ini "${text}\r\n")

  execute_process(COMMAND ${example} ${prog}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(expected
    "CGlbConst.KORVO_INI_DAT = korvo.ini\n"
    "CKorIni.gStammDir = C:\\Korvo\\Stamm\n"
    "CKorIni.gDbDelay = 250\n")
  string(CONCAT expected ${expected})
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
    message(FATAL_ERROR "${example}: exit ${rc}\n--- printed\n${out}--- expected\n${expected}--- errors\n${err}")
  endif()
  file(REMOVE_RECURSE ${prog})
endfunction()
