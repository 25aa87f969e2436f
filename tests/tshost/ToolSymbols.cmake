# Fails when the tshost executable TOOL holds any of the plug-in's collectors: its answers come
# from the loaded plug-in, and of the plug-in's own code it links only the mapping and XML layers
# (check, explain and the case warnings read mapping files with them).
# The mapping readers must be there, so that a binary without symbols cannot pass.
# The symbols are TOOL's own (nm -C), or, for an MSVC build, whose symbols are in its program
# database, the public names of PDB read by PDBUTIL, each followed by its demangled form (UNDNAME).
if(PDB)
    execute_process(COMMAND ${PDBUTIL} dump --publics ${PDB} OUTPUT_VARIABLE publics
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PDBUTIL} dump --publics ${PDB} failed (${status})")
    endif()
    string(REGEX MATCHALL "`[^`\n]+`" names "${publics}")
    string(REPLACE "`" "" names "${names}")
    # String literals are listed too, named by their text ("??_C@...norvikLoadPlugin?$CI?$CJ..."):
    # data, which nm does not show either.
    list(FILTER names EXCLUDE REGEX "^[?][?]_C@")
    # C++ names are mangled ("?name@..."); C names are as written.
    set(mangled ${names})
    list(FILTER mangled INCLUDE REGEX "^[?]")
    string(REPLACE ";" "\n" mangled "${mangled}")
    get_filename_component(pdb_name ${PDB} NAME)
    set(mangled_file ${CMAKE_CURRENT_BINARY_DIR}/${pdb_name}.publics.txt)
    file(WRITE ${mangled_file} "${mangled}\n")
    execute_process(COMMAND ${UNDNAME} INPUT_FILE ${mangled_file} OUTPUT_VARIABLE demangled
                    RESULT_VARIABLE status)
    string(REPLACE ";" "\n" names "${names}")
    set(symbols "${names}\n${demangled}")
else()
    execute_process(COMMAND ${NM} -C ${TOOL} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the symbols of ${TOOL} failed (${status})")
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
