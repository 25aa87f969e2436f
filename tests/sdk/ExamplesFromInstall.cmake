# The examples built as an integrator builds them: from an installed prefix that was moved after
# installing, found with find_package (and once with pkg-config) alone, then run.
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK= -DCXX= -DCXX_FLAGS= -DPKG_CONFIG= -DLIBDIR= -P ...

function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        fail("${what} failed (${status}):\n${out}\n${err}")
    endif()
endfunction()

# Runs the example host with ARGN and checks that its standard output has every line of
# `expected` (a list) and that its standard error is empty: the log goes to the sink.
function(run_host what host expected)
    execute_process(COMMAND ${host} ${ARGN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "")
        fail("${what}: exit ${status}\nstdout:\n${out}\nstderr:\n${err}")
    endif()
    foreach(line IN LISTS expected)
        string(FIND "${out}" "${line}\n" at)
        if(at EQUAL -1)
            fail("${what}: no line '${line}' in\n${out}")
        endif()
    endforeach()
endfunction()

# pkg_config_flags(VAR PC_FOLDER ARG...): what pkg-config prints for ARG... with only PC_FOLDER.
function(pkg_config_flags var folder)
    set(ENV{PKG_CONFIG_PATH} ${folder})
    execute_process(COMMAND ${PKG_CONFIG} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE flags
                    ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        fail("pkg-config ${ARGN} with ${folder}: exit ${status}\n${err}")
    endif()
    set(${var} "${flags}" PARENT_SCOPE)
endfunction()

# The pkg-config files name the prefix as the install was given it, normalised, in every flag
# and run path; a moved prefix is named with --define-variable.
# expect_pkg_config_flags(PREFIX PC_FOLDER ARG...)
function(expect_pkg_config_flags prefix folder)
    set(rows
        "norvik-host|-I${prefix}/include -L${prefix}/${LIBDIR}/tshost -Wl,-rpath,${prefix}/${LIBDIR}/tshost -ltshostmain"
        "norvik-collector|-I${prefix}/include ${prefix}/${LIBDIR}/libnorvikcollector.a")
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 package)
        list(GET row 1 expected)
        pkg_config_flags(flags ${folder} ${ARGN} --cflags --libs ${package})
        if(NOT flags STREQUAL expected)
            fail("pkg-config ${ARGN} --cflags --libs ${package} gives\n  ${flags}\nnot\n  ${expected}")
        endif()
    endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK})
# A prefix as a user may type it, with a step back and a final slash.
run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/elsewhere/../staged/)
expect_pkg_config_flags(${WORK}/staged ${WORK}/staged/${LIBDIR}/pkgconfig)
file(RENAME ${WORK}/staged ${WORK}/moved)
set(prefix ${WORK}/moved)
expect_pkg_config_flags(${prefix} ${prefix}/${LIBDIR}/pkgconfig --define-variable=prefix=${prefix})

foreach(example plugin host)
    run_step("configuring examples/${example}" ${CMAKE_COMMAND}
             -S ${SOURCE_DIR}/examples/${example} -B ${WORK}/${example}
             -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
             "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    run_step("building examples/${example}" ${CMAKE_COMMAND} --build ${WORK}/${example})
endforeach()

set(host ${WORK}/host/example_host)
set(ours ${prefix}/${LIBDIR}/tshost/ProductEventEvidenceCollector.so)
set(second ${WORK}/plugin/PaperSizeEvidenceCollector.so)
set(printer ModelNetFile=${SOURCE_DIR}/examples/printer/printer.net ProductClass=MF-500
            SourceId=ENGINE EventId=1001 EventData=tray=2,EC=J02,page=14)
set(printer_states
    "WHAT_PRODUCT ProductEvidenceCollector states=7 state=4"
    "WHAT_EVENT EventEvidenceCollector states=8 state=1"
    "WHAT_EEC EecEvidenceCollector states=7 state=2")

run_host("the installed plug-in on the printer example" ${host} "${printer_states}" ${ours} ${printer})
# The broken example's parse line goes to standard output, its warnings through the sink.
run_host("the installed plug-in on the broken example" ${host}
         " XML Parse error: line=8,column=37, error = expected entity name for reference;WHAT_PRODUCT ProductEvidenceCollector states=11 state=0;log: warning: Answer 0 is associated with a productclass, but 0 is reserved for no productclass!"
         ${ours} ModelNetFile=${SOURCE_DIR}/examples/broken/broken.net ProductClass=MF-500
         SourceId=ENGINE EventId=1001)
run_host("the second plug-in" ${host} "PAPER_SIZE PaperSizeCollector states=3 state=2"
         ${second} PaperSize=Letter)
run_host("the second plug-in, logging" ${host}
         "PAPER_SIZE PaperSizeCollector states=3 state=0;log: warning: unknown paper size: B5"
         ${second} PaperSize=B5)

# The same host from pkg-config's flags, for builds without CMake; its run path is the moved
# prefix's folder as pkg-config printed it.
pkg_config_flags(flags ${prefix}/${LIBDIR}/pkgconfig --define-variable=prefix=${prefix}
                 --cflags --libs norvik-host)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
run_step("building the host with pkg-config" ${CXX} -std=c++17 ${cxx_flags}
         ${SOURCE_DIR}/examples/host/main.cpp -o ${WORK}/pc_host ${flags} -ldl)
run_host("the pkg-config host" ${WORK}/pc_host "${printer_states}" ${ours} ${printer})
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${WORK}/pc_host OUTPUT_VARIABLE dynamic)
string(REGEX MATCH "runpath: \\[([^]]*)\\]" runpath "${dynamic}")
if(NOT CMAKE_MATCH_1 STREQUAL "${prefix}/${LIBDIR}/tshost")
    fail("the pkg-config host's run path is '${CMAKE_MATCH_1}', not ${prefix}/${LIBDIR}/tshost")
endif()

# The second plug-in's run path has no empty entry (which the loader reads as the current
# folder), and it installs under its own prefix unless told to go beside the SDK's plug-in.
execute_process(COMMAND ${READELF} -d ${second} OUTPUT_VARIABLE dynamic)
string(REGEX MATCH "runpath: \\[([^]]*)\\]" runpath "${dynamic}")
set(runpath "${CMAKE_MATCH_1}")
if(runpath STREQUAL "" OR runpath MATCHES "(^|:)(:|$)")
    fail("the second plug-in's run path '${runpath}' is missing or has an empty entry")
endif()
run_step("installing the second plug-in under its own prefix" ${CMAKE_COMMAND} --install
         ${WORK}/plugin --prefix ${WORK}/own)
file(GLOB_RECURSE installed ${WORK}/own/*.so)
file(GLOB_RECURSE beside ${prefix}/*/PaperSizeEvidenceCollector.so)
if(NOT installed MATCHES "^${WORK}/own/lib[^;]*/tshost/PaperSizeEvidenceCollector.so$" OR beside)
    fail("the second plug-in installed as '${installed}', and into the SDK as '${beside}'")
endif()
run_host("the second plug-in, installed under its own prefix" ${host}
         "PAPER_SIZE PaperSizeCollector states=3 state=2" ${installed} PaperSize=Letter)
run_step("configuring examples/plugin to go beside the SDK's plug-in" ${CMAKE_COMMAND}
         ${WORK}/plugin -DPAPER_SIZE_BESIDE_SDK=ON)
run_step("installing it there" ${CMAKE_COMMAND} --install ${WORK}/plugin)
if(NOT EXISTS ${prefix}/${LIBDIR}/tshost/PaperSizeEvidenceCollector.so)
    fail("-DPAPER_SIZE_BESIDE_SDK=ON did not install into ${prefix}/${LIBDIR}/tshost")
endif()

# The moved prefix's own tshost finds the second plug-in keeping the contract.
execute_process(COMMAND ${prefix}/bin/tshost validate ${second}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES ": no rule fails\n")
    fail("tshost validate on the second plug-in: exit ${status}\n${out}\n${err}")
endif()
