# Runs `tshost check MODEL` in DIR, as a user would there, and compares:
#   EXPECTED  file whose content the standard output must equal (optional)
#   STATUS    the exit status it must give
#   NO_ERRORS when set, no line of the output may be an error
#   EMULATOR  when set, the command that runs TOOL ("|" between its words), such as wine
#   OPTIONS   more arguments for check ("|" between them), such as --werror
foreach(var TOOL DIR MODEL STATUS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "RunCheck.cmake needs -D${var}=...")
    endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" options "${OPTIONS}")
execute_process(COMMAND ${emulator} ${TOOL} check ${MODEL} ${options}
                WORKING_DIRECTORY ${DIR}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${output}${errors}")
endif()
if(NOT errors STREQUAL "")
    message(FATAL_ERROR "unexpected standard error:\n${errors}")
endif()
if(DEFINED EXPECTED)
    file(READ ${EXPECTED} expected)
    if(NOT output STREQUAL expected)
        file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/check-output.txt "${output}")
        execute_process(COMMAND diff -u ${EXPECTED} ${CMAKE_CURRENT_BINARY_DIR}/check-output.txt
                        OUTPUT_VARIABLE difference)
        message(FATAL_ERROR "output differs from ${EXPECTED}:\n${difference}")
    endif()
endif()
if(NO_ERRORS AND output MATCHES ": error: ")
    message(FATAL_ERROR "errors reported:\n${output}")
endif()
