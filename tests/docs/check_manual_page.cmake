# Renders the manual page with every groff warning on; any message fails.
execute_process(
  COMMAND ${GROFF} -ww -z -man -Tutf8 ${PAGE}
  RESULT_VARIABLE result
  ERROR_VARIABLE messages)
if(NOT result EQUAL 0 OR NOT messages STREQUAL "")
  message(FATAL_ERROR "groff reports on ${PAGE} (status ${result}):\n${messages}")
endif()
