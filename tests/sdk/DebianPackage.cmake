# The .deb as a machine gets it: made with cpack, unpacked with dpkg-deb into an empty root, and
# the unpacked tshost run on the printer example.
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK= -DCPACK= -P ...

function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root)
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK}/package --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK}/package/*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    fail("cpack -G DEB failed (${status}, ${count} packages):\n${out}\n${err}")
endif()
execute_process(COMMAND dpkg-deb -x ${debs} ${WORK}/root RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    fail("dpkg-deb -x ${debs}: ${err}")
endif()

foreach(file bin/tshost lib/tshost/ProductEventEvidenceCollector.so lib/tshost/libtshostmain.so
             lib/libnorvikcollector.a include/norvik/collector/EvidenceCollector.h
             include/norvik/plugin/PluginEntryPoints.h include/norvik/host/LogSink.h
             lib/cmake/Norvik/NorvikConfig.cmake lib/pkgconfig/norvik-host.pc
             lib/pkgconfig/norvik-collector.pc)
    if(NOT EXISTS ${WORK}/root/usr/${file})
        fail("the package has no /usr/${file}")
    endif()
endforeach()

execute_process(COMMAND ${WORK}/root/usr/bin/tshost run ${SOURCE_DIR}/examples/printer/printer.net
                        ProductClass=MF-500 SourceId=ENGINE EventId=1001
                        EventData=tray=2,EC=J02,page=14 --json
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    fail("the unpacked tshost failed (${status}):\n${out}\n${err}")
endif()
string(JSON plugin GET "${out}" plugin)
if(NOT plugin MATCHES "^${WORK}/root/usr/lib/tshost/ProductEventEvidenceCollector.so$")
    fail("the unpacked tshost used the plug-in at ${plugin}")
endif()
foreach(index state IN ZIP_LISTS "0;1;2" "4;1;2")
    string(JSON got GET "${out}" questions ${index} state)
    if(NOT got EQUAL state)
        fail("question ${index}: state ${got}, not ${state}:\n${out}")
    endif()
endforeach()
