# `cpack -G ZIP` in a Windows build tree: the install folder as one zip, bin/ with tshost.exe,
# both DLLs and the DLLs they need, to unpack anywhere and run from there.
# The license goes with the binaries, and the changelog and README with them.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION .)

# The zip ships stripped binaries (a user's download has no use for debug sections, which make
# most of tshost.exe's size): cpack installs with CMAKE_INSTALL_DO_STRIP, which strips the
# project's own targets, and the DLLs copied beside them are stripped here; they are installed by
# then (the tool's folder comes first). `cmake --install --strip` gives the same folder.
# MSVC's linker writes the debug information into a PDB file beside each binary, which is not
# installed, so the MSVC build's binaries have no debug section and there is no strip program.
if(CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            file(GLOB binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/*.dll\")
            foreach(binary IN LISTS binaries)
                execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${binary}\" RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                    message(FATAL_ERROR \"${CMAKE_STRIP} \${binary} failed\")
                endif()
            endforeach()
        endif()")
endif()

set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tshost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# One zip per C++ ABI. A Windows host is built by MSVC, so the MSVC build's zip is the default
# download; the mingw-w64 build's, for a host built by mingw-w64, says so in its name.
if(MSVC)
    set(CPACK_SYSTEM_NAME windows-x86_64)
else()
    set(CPACK_SYSTEM_NAME windows-x86_64-mingw)
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
# The zip's name, for its test: CPack's module leaves CPACK_PACKAGE_FILE_NAME as the source
# package's.
set(PEEC_WINDOWS_ZIP ${CPACK_PACKAGE_FILE_NAME}.zip)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
