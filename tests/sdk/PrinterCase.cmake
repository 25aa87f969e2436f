# The README's printer case, as an installed tool answers it: `tshost run ... --json` on
# examples/printer with ProductClass=MF-500, SourceId=ENGINE, EventId=1001 and
# EventData=tray=2,EC=J02,page=14 gives the states 4, 1 and 2.
set(PRINTER_CASE_ARGUMENTS ProductClass=MF-500 SourceId=ENGINE EventId=1001
                           EventData=tray=2,EC=J02,page=14 --json)

# printer_case_states(OUT): fails unless the run's JSON document OUT holds those states.
function(printer_case_states out)
    set(indexes 0 1 2)
    set(states 4 1 2)
    foreach(index state IN ZIP_LISTS indexes states)
        string(JSON got GET "${out}" questions ${index} state)
        if(NOT got EQUAL state)
            message(FATAL_ERROR "question ${index}: state ${got}, not ${state}:\n${out}")
        endif()
    endforeach()
endfunction()

# printer_case_run(WHAT STATUS OUT ERR PLUGIN_PATTERN): fails unless the unpacked tool WHAT
# exited 0, used a plug-in whose path matches PLUGIN_PATTERN and gave the printer case's states.
function(printer_case_run what status out err plugin_pattern)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the unpacked ${what} failed (${status}):\n${out}\n${err}")
    endif()
    string(JSON plugin GET "${out}" plugin)
    if(NOT plugin MATCHES "${plugin_pattern}")
        message(FATAL_ERROR "the unpacked ${what} used the plug-in at ${plugin}")
    endif()
    printer_case_states("${out}")
endfunction()
