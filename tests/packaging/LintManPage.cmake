# The manual page passes the linter with nothing to say.
#   cmake -DPAGE= -DLINT="PROGRAM;OPTIONS" -P ...
execute_process(COMMAND ${LINT} ${PAGE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${LINT} ${PAGE}: exit ${status}\n${out}${err}")
endif()
