# cmake -DXMLLINT= -DSCHEMA_DIR= -DEXAMPLE_DIR= -DWORK= -DTOOL= [-DEMULATOR=] -P ...

function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

# Validates FILE against SCHEMA; `valid` tells whether it must pass.
function(validate schema file valid)
    execute_process(COMMAND ${XMLLINT} --noout --schema ${SCHEMA_DIR}/${schema} ${file}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(valid AND NOT status EQUAL 0)
        fail("${file} does not pass ${schema}:\n${err}")
    elseif(NOT valid AND status EQUAL 0)
        file(READ ${file} text)
        fail("${schema} lets through:\n${text}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(kinds products events eecs)
set(roots product_evidence event_evidence eec_evidence)
foreach(kind root IN ZIP_LISTS kinds roots)
    validate(${root}.xsd ${EXAMPLE_DIR}/printer_${kind}.xml ON)
endforeach()

# Each mistake in each file, one entry away from a valid one.
set(product_good "product_class=\"A\" state=\"1\"")
set(event_good "source_id=\"S\" event_id=\"7\" state=\"1\"")
set(eec_good "event_id=\"7\" eec=\"J01\" state=\"1\"")
foreach(root product event eec)
    set(good ${${root}_good})
    string(REPLACE "state=" "stat=" misspelt "${good}")
    string(REPLACE "state=\"1\"" "state=\"two\"" word "${good}")
    string(REPLACE "state=\"1\"" "state=\"-1\"" negative "${good}")
    string(REPLACE "state=\"1\"" "" missing "${good}")
    set(cases
        "valid|ON|<answer ${good}/>"
        "misspelt attribute|OFF|<answer ${misspelt}/>"
        "state that is a word|OFF|<answer ${word}/>"
        "negative state|OFF|<answer ${negative}/>"
        "state missing|OFF|<answer ${missing}/>"
        "nested answer|OFF|<answer ${good}><answer ${good}/></answer>"
        "answer under another element|OFF|<group><answer ${good}/></group>"
        "answer in another case|OFF|<Answer ${good}/>"
        "repeated key|OFF|<answer ${good}/><answer ${good}/>")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" parts "${case}")
        list(GET parts 0 name)
        list(GET parts 1 valid)
        list(GET parts 2 entries)
        string(MAKE_C_IDENTIFIER "${root} ${name}" stem)
        set(file ${WORK}/${stem}.xml)
        file(WRITE ${file} "<${root}_evidence>${entries}</${root}_evidence>\n")
        validate(${root}_evidence.xsd ${file} ${valid})
    endforeach()
endforeach()
# The event id is a number too, and "007" repeats the key 7.
file(WRITE ${WORK}/event_id_word.xml
     "<event_evidence><answer source_id=\"S\" event_id=\"x7\" state=\"1\"/></event_evidence>\n")
validate(event_evidence.xsd ${WORK}/event_id_word.xml OFF)
file(WRITE ${WORK}/event_id_twice.xml
     "<event_evidence><answer source_id=\"S\" event_id=\"7\" state=\"1\"/><answer source_id=\"S\" event_id=\"007\" state=\"2\"/></event_evidence>\n")
validate(event_evidence.xsd ${WORK}/event_id_twice.xml OFF)

# The printer example with each root naming its schema as the README shows: it still passes,
# and the plug-in and check read it as before, with nothing fetched and nothing to say.
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(MAKE_DIRECTORY ${WORK}/named)
file(COPY ${EXAMPLE_DIR}/printer.net DESTINATION ${WORK}/named)
foreach(kind root IN ZIP_LISTS kinds roots)
    file(READ ${EXAMPLE_DIR}/printer_${kind}.xml text)
    string(REPLACE "<${root}>"
           "<${root} xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"${SCHEMA_DIR}/${root}.xsd\">"
           text "${text}")
    file(WRITE ${WORK}/named/printer_${kind}.xml "${text}")
    validate(${root}.xsd ${WORK}/named/printer_${kind}.xml ON)
endforeach()
foreach(folder ${EXAMPLE_DIR} ${WORK}/named)
    execute_process(COMMAND ${emulator} ${TOOL} check printer.net WORKING_DIRECTORY ${folder}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "")
        fail("tshost check in ${folder}: exit ${status}\n${out}${err}")
    endif()
    list(APPEND reports "${out}")
    execute_process(COMMAND ${emulator} ${TOOL} run printer.net ProductClass=MF-500
                            SourceId=ENGINE EventId=1001 EventData=tray=2,EC=J02,page=14
                    WORKING_DIRECTORY ${folder}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "")
        fail("tshost run in ${folder}: exit ${status}\n${out}${err}")
    endif()
    list(APPEND runs "${out}")
endforeach()
list(GET reports 0 before)
list(GET reports 1 after)
if(NOT before STREQUAL after)
    fail("check reads the files that name their schema differently:\n${before}\n${after}")
endif()
list(GET runs 0 before)
list(GET runs 1 after)
if(NOT before STREQUAL after)
    fail("the plug-in answers differently for files that name their schema:\n${before}\n${after}")
endif()
