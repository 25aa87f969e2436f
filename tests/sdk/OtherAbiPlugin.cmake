# This build's tshost.exe given the plug-in DLL of a build for the other C++ ABI: `info` and
# `validate` refuse it before the loader binds it (wine would bind the missing imports to stubs
# that crash at the first call) and say which ABI each side is built for.
#   cmake -DTOOL= -DPLUGIN= -DEMULATOR=a|b|c -DPLUGIN_ABI=GCC|MSVC -DHOST_ABI=MSVC|GCC -P ...
# Skipped (its SKIP_REGULAR_EXPRESSION) when the other build has not made its DLL.

if(NOT EXISTS "${PLUGIN}")
    message("no plug-in of the other C++ ABI at ${PLUGIN}: build that flavour first")
    return()
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")

# The first of the names that tshostmain.dll lacks is named; the plug-in imports two.
if(PLUGIN_ABI STREQUAL "GCC")
    set(name "_ZN14Troubleshooter[A-Za-z0-9_]+")
else()
    set(name "\\?[^`]+@Troubleshooter@@[^`]+")
endif()
set(reason "cannot load plug-in '[^']*ProductEventEvidenceCollector.dll': built for "
           "${PLUGIN_ABI}'s C\\+\\+ ABI: it imports `${name}` \\(and 1 more\\) from "
           "tshostmain.dll, which exports the ${HOST_ABI} names")
string(JOIN "" reason ${reason})

execute_process(COMMAND ${emulator} ${TOOL} info --plugin ${PLUGIN}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "^tshost: ${reason}\n$")
    message(FATAL_ERROR "info: status ${status}, not 1 with the reason:\n${out}\n${err}")
endif()
message("info: ${err}")

execute_process(COMMAND ${emulator} ${TOOL} validate ${PLUGIN}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT out MATCHES "\nFAIL  load-unload: ${reason}\n"
   OR NOT out MATCHES "\npass  exports: ")
    message(FATAL_ERROR "validate: status ${status}, not 1 with the reason:\n${out}\n${err}")
endif()
message("validate: ${out}")
