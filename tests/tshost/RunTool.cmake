# Runs the built tool as a user runs it and compares its standard output with a file:
#   TOOL      the tool; EMULATOR, when set, the command that runs it ("|" between its words)
#   ARGS      its arguments, "|" between them; @MODELS@ stands for MODELS_DIR as Windows writes
#             it, with a backslash after it
#   DIR       the working folder
#   EXPECTED  the file the standard output must equal
#   STATUS    the exit status it must give
#   MODELS_DIR, when set, a fresh folder the files of DIR are copied into first
#   INSTALL_FROM, INSTALL_PREFIX, when set: the build INSTALL_FROM is installed into the fresh
#             folder INSTALL_PREFIX first, and its headers must be there
foreach(var TOOL ARGS DIR EXPECTED STATUS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "RunTool.cmake needs -D${var}=...")
    endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
if(DEFINED INSTALL_FROM)
    file(REMOVE_RECURSE "${INSTALL_PREFIX}")
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${INSTALL_PREFIX}
                    OUTPUT_QUIET RESULT_VARIABLE installed)
    if(NOT installed EQUAL 0)
        message(FATAL_ERROR "cmake --install ${INSTALL_FROM} failed (${installed})")
    endif()
    foreach(header collector/EvidenceCollector.h collector/StringRef.h collector/WideText.h
                   host/Log.h host/Singleton.h)
        if(NOT EXISTS ${INSTALL_PREFIX}/include/norvik/${header})
            message(FATAL_ERROR "the installation lacks include/norvik/${header}")
        endif()
    endforeach()
endif()
if(DEFINED MODELS_DIR)
    file(REMOVE_RECURSE "${MODELS_DIR}")
    file(MAKE_DIRECTORY "${MODELS_DIR}")
    file(GLOB models "${DIR}/*")
    file(COPY ${models} DESTINATION "${MODELS_DIR}")
    # Wine shows the Linux root as drive Z:.
    string(REPLACE "/" "\\" windows_models "Z:${MODELS_DIR}")
    string(REPLACE "@MODELS@" "${windows_models}\\" ARGS "${ARGS}")
endif()
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${emulator} ${TOOL} ${arguments}
                WORKING_DIRECTORY ${DIR}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${output}${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
    get_filename_component(name ${EXPECTED} NAME)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${output}")
    execute_process(COMMAND diff -u ${EXPECTED} ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual
                    OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${difference}\n${errors}")
endif()
