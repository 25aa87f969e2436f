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
