# Fails when the tshost executable TOOL holds any of the plug-in's collectors: its answers come
# from the loaded plug-in, and of the plug-in's own code it links only the mapping and XML layers
# (check, explain and the case warnings read mapping files with them).
# The mapping readers must be there, so that a binary without symbols cannot pass.
execute_process(COMMAND ${NM} -C ${TOOL} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -C ${TOOL} failed (${status})")
endif()
if(NOT symbols MATCHES "readProductMap")
    message(FATAL_ERROR "no mapping reader among the symbols of ${TOOL}: cannot tell what it holds")
endif()
set(collector_code
    "(ProductEvidenceCollector|EventEvidenceCollector|EecEvidenceCollector|ProductEventEvidenceCollector)::"
    "loadMappingLogged" "warnAnswerZero" "writeHostLog" "norvikLoadPlugin" "norvikUnloadPlugin")
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
    foreach(pattern IN LISTS collector_code)
        if(line MATCHES "${pattern}")
            string(APPEND found "\n  ${line}")
            break()
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "collector code in ${TOOL}:${found}")
endif()
