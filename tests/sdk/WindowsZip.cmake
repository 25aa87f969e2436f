# The Windows zip as a user gets it: made with cpack from the Windows build, unpacked into a
# folder whose name holds a space and letters beyond ASCII, its binaries stripped, and its
# tshost.exe run there under wine on the printer example, with no other folder on the DLL search
# path.
# The zip is the build's flavour's (ZIP_NAME) and its binaries are stripped (OBJDUMP finds no
# debug section).
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK= -DCPACK= -DZIP_NAME= -DOBJDUMP= -DWINE_RUN= -DWINE=
#         -DWINE_PREFIX= -P ...

include(${CMAKE_CURRENT_LIST_DIR}/PrinterCase.cmake)

function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CPACK} -G ZIP -B ${WORK}/package --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB zips ${WORK}/package/*.zip)
list(LENGTH zips count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    fail("cpack -G ZIP failed (${status}, ${count} zips):\n${out}\n${err}")
endif()
get_filename_component(made ${zips} NAME)
if(NOT made STREQUAL ZIP_NAME)
    fail("cpack made ${made}, not ${ZIP_NAME}")
endif()

set(folder "${WORK}/Program Files/Prüfstand Ærø")
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY "${folder}"
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    fail("unpacking ${zips}: ${err}")
endif()
file(GLOB top LIST_DIRECTORIES true "${folder}/*")
list(LENGTH top count)
if(NOT count EQUAL 1)
    fail("the zip holds ${count} entries at its top, not one folder: ${top}")
endif()
foreach(file bin/tshost.exe bin/ProductEventEvidenceCollector.dll bin/tshostmain.dll
             include/norvik/collector/EvidenceCollector.h share/tshost/schema/eec_evidence.xsd
             LICENSE)
    if(NOT EXISTS "${top}/${file}")
        fail("the zip has no ${file}")
    endif()
endforeach()

# Every program and DLL in it stripped: no debug section left.
file(GLOB binaries "${top}/bin/*.exe" "${top}/bin/*.dll")
if(NOT binaries)
    fail("the zip's bin/ holds no program or DLL")
endif()
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${OBJDUMP} -h "${binary}" RESULT_VARIABLE status
                    OUTPUT_VARIABLE sections ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        fail("${OBJDUMP} -h ${binary}: ${err}")
    endif()
    string(REGEX MATCHALL "[ \t]\\.debug[^ \t\n]*" debug "${sections}")
    if(debug)
        get_filename_component(name "${binary}" NAME)
        string(REPLACE ";" "" debug "${debug}")
        fail("the zip's ${name} is not stripped: it has the sections${debug}")
    endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${WINE_PREFIX} --unset=WINEPATH
                        PEEC_WINE=${WINE} ${WINE_RUN} "${top}/bin/tshost.exe" run
                        ${SOURCE_DIR}/examples/printer/printer.net ${PRINTER_CASE_ARGUMENTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
printer_case_run(tshost.exe "${status}" "${out}" "${err}"
                 "Prüfstand Ærø.*ProductEventEvidenceCollector.dll$")
