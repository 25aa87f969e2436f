# The README's JSON documents section says which commands take --json and which have no JSON
# form; each command's --help says the same.
#   cmake -DREADME= -DTSHOST= -P ...
cmake_minimum_required(VERSION 3.25)
function(help_of output)
    execute_process(COMMAND ${TSHOST} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "tshost ${ARGN} --help: exit ${status}")
    endif()
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

# The `names` in backquotes of `text`, "run", "explain", ...
function(named output text)
    string(REGEX MATCHALL "`[a-z]+`" quoted "${text}")
    string(REPLACE "`" "" names "${quoted}")
    set(${output} "${names}" PARENT_SCOPE)
endfunction()

file(READ ${README} readme)
string(FIND "${readme}" "\n### JSON documents\n" start)
if(start EQUAL -1)
    message(FATAL_ERROR "${README} has no section 'JSON documents'")
endif()
string(SUBSTRING "${readme}" ${start} -1 section)
string(SUBSTRING "${section}" 1 -1 section)
string(FIND "${section}" "\n## " end)
string(SUBSTRING "${section}" 0 ${end} section)
string(REPLACE "\n" " " flat "${section}")

if(NOT flat MATCHES "  ([^.]*) take `--json`")
    message(FATAL_ERROR "the section names no commands that take --json:\n${section}")
endif()
named(withJson "${CMAKE_MATCH_1}")
if(NOT flat MATCHES "  ([^.]*) ha(s|ve) no JSON form")
    message(FATAL_ERROR "the section names no commands without a JSON form:\n${section}")
endif()
named(withoutJson "${CMAKE_MATCH_1}")
if(NOT withJson OR NOT withoutJson)
    message(FATAL_ERROR "no command named: with JSON '${withJson}', without '${withoutJson}'")
endif()

foreach(command IN LISTS withJson withoutJson)
    help_of(help ${command})
    string(FIND "${help}" "\n  --json " at)
    if(command IN_LIST withJson AND at EQUAL -1)
        message(FATAL_ERROR "the README says that ${command} takes --json; its help lists no "
                            "--json:\n${help}")
    elseif(command IN_LIST withoutJson AND NOT at EQUAL -1)
        message(FATAL_ERROR "the README says that ${command} has no JSON form; its help lists "
                            "--json:\n${help}")
    endif()
endforeach()
