# Renders the manual page with every groff warning on, and lints it with
# mandoc; any message from either fails.
function(expect_silence)
  execute_process(
    COMMAND ${ARGV}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE messages)
  if(NOT result EQUAL 0 OR NOT "${output}${messages}" STREQUAL "")
    string(REPLACE ";" " " command "${ARGV}")
    message(FATAL_ERROR "${command} reports (status ${result}):\n${output}${messages}")
  endif()
endfunction()

expect_silence(${GROFF} -ww -z -man -Tutf8 ${PAGE})
expect_silence(${MANDOC} -T lint ${PAGE})
