# Compiles a source of one include line with a target's include folders and checks the
# outcome: EXPECT=reached, the header compiles; EXPECT=unreached, the compiler finds no such
# header (any other failure, a broken header, fails the test).
#   cmake -DCOMPILER=... -DHEADER=... -DEXPECT=reached|unreached -DSOURCE=... -DINCLUDES=... -P
string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND "-I")
file(WRITE ${SOURCE} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${includes} ${SOURCE}
  RESULT_VARIABLE failed ERROR_VARIABLE errors OUTPUT_VARIABLE errors)
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(EXPECT STREQUAL "reached")
  if(failed)
    message(FATAL_ERROR "${HEADER} should compile here:\n${errors}")
  endif()
elseif(NOT failed)
  message(FATAL_ERROR "${HEADER} compiles where its layer is not linked")
elseif(NOT errors MATCHES "${header_pattern}(: No such file|' file not found)")
  message(FATAL_ERROR "${HEADER} fails for another reason than its absence:\n${errors}")
endif()
