# The two .deb files as a machine gets them: made with cpack, checked with lintian, unpacked with
# dpkg-deb into an empty root, and the unpacked tshost run on the printer example.
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK= -DCPACK= -DLIBDIR= [-DLINTIAN=] -P ...
# lintian may give no error, and no warning that the README's list of lintian's warnings does not
# name with its reason.

include(${CMAKE_CURRENT_LIST_DIR}/PrinterCase.cmake)

function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

set(runtime product-event-evidence-collector)
set(dev ${runtime}-dev)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root)
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK}/package --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK}/package/*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 2)
    fail("cpack -G DEB failed (${status}, ${count} packages):\n${out}\n${err}")
endif()

# What each package holds, and that the runtime needs nothing of the dev package.
set(runtime_files bin/tshost lib/tshost/ProductEventEvidenceCollector.so lib/tshost/libtshostmain.so
    share/man/man1/tshost.1.gz share/bash-completion/completions/tshost
    share/tshost/schema/product_evidence.xsd
    share/doc/${runtime}/copyright share/doc/${runtime}/changelog.Debian.gz)
set(dev_files lib/libnorvikcollector.a include/norvik/collector/EvidenceCollector.h
    include/norvik/plugin/PluginEntryPoints.h include/norvik/host/LogSink.h
    lib/cmake/Norvik/NorvikConfig.cmake lib/pkgconfig/norvik-host.pc
    lib/pkgconfig/norvik-collector.pc share/doc/${dev}/copyright
    share/doc/${dev}/changelog.Debian.gz share/doc/${dev}/examples/plugin/CMakeLists.txt)
foreach(package runtime dev)
    file(GLOB deb ${WORK}/package/${${package}}_*.deb)
    if(NOT deb)
        fail("cpack made no package ${${package}}: ${debs}")
    endif()
    set(${package}_deb ${deb})
    file(REMOVE_RECURSE ${WORK}/${package})
    execute_process(COMMAND dpkg-deb -x ${deb} ${WORK}/${package} RESULT_VARIABLE status
                    ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        fail("dpkg-deb -x ${deb}: ${err}")
    endif()
    foreach(file IN LISTS ${package}_files)
        # Libraries in the multiarch folder: lib/ stands for the install's library folder.
        string(REGEX REPLACE "^lib/" "${LIBDIR}/" file ${file})
        if(NOT EXISTS ${WORK}/${package}/usr/${file})
            fail("the package ${${package}} has no /usr/${file}")
        endif()
    endforeach()
endforeach()
execute_process(COMMAND dpkg-deb -f ${dev_deb} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "^${runtime} \\(= [0-9.]+-[0-9]+\\)")
    fail("${dev} depends on '${depends}', not on ${runtime} of its own version")
endif()
execute_process(COMMAND dpkg-deb -f ${runtime_deb} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libxerces-c3\\.2" OR depends MATCHES "${dev}")
    fail("${runtime} depends on '${depends}'")
endif()

if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} --tag-display-limit 0 ${runtime_deb} ${dev_deb}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    file(READ ${SOURCE_DIR}/README.md readme)
    string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" findings "${out}")
    foreach(finding IN LISTS findings)
        string(STRIP "${finding}" finding)
        if(finding MATCHES "^E: ")
            fail("lintian: ${finding}\n${out}")
        endif()
        string(REGEX REPLACE "^W: [^:]+: ([^ ]+).*" "\\1" tag "${finding}")
        string(FIND "${readme}" "`${tag}`" at)
        if(at EQUAL -1)
            fail("lintian warns '${finding}', which the README's list does not name")
        endif()
    endforeach()
endif()

# Both unpacked into one root, as dpkg installs them.
foreach(package runtime dev)
    execute_process(COMMAND dpkg-deb -x ${${package}_deb} ${WORK}/root)
endforeach()
execute_process(COMMAND ${WORK}/root/usr/bin/tshost run ${SOURCE_DIR}/examples/printer/printer.net
                        ${PRINTER_CASE_ARGUMENTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
printer_case_run(tshost "${status}" "${out}" "${err}"
                 "^${WORK}/root/usr/${LIBDIR}/tshost/ProductEventEvidenceCollector.so$")
