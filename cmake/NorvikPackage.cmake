# What `cmake --install` gives integrators besides the tool and the plug-in: the contract's
# headers, libtshostmain for hosts, the collector library for plug-in authors, and the CMake and
# pkg-config files that find them. All of it but libtshostmain is the install component dev.
# Every path in the CMake package is relative to where it lies, so an installed prefix can move as
# a whole; the pkg-config files name the prefix they were installed to.

include(CMakePackageConfigHelpers)

set(NORVIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Norvik)
set(NORVIK_HOST_LIBRARY_DIR ${PEEC_INSTALL_PLUGIN_DIR})

# The SDK's folder as it is: include/norvik/ becomes <prefix>/include/norvik/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/norvik DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT dev)

# Norvik::contract (the headers), Norvik::hostmain (libtshostmain), Norvik::collector (the
# interface's out-of-line members, linked into a plug-in; src/CMakeLists.txt names it so).
set_target_properties(peec_contract PROPERTIES EXPORT_NAME contract)
set_target_properties(tshostmain PROPERTIES EXPORT_NAME hostmain)
install(TARGETS peec_contract norvik_collector EXPORT NorvikTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT NorvikTargets NAMESPACE Norvik:: DESTINATION ${NORVIK_CMAKE_DIR} COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/NorvikConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/NorvikConfig.cmake
    INSTALL_DESTINATION ${NORVIK_CMAKE_DIR}
    PATH_VARS NORVIK_HOST_LIBRARY_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/NorvikConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/NorvikConfig.cmake
              ${PROJECT_BINARY_DIR}/package/NorvikConfigVersion.cmake
        DESTINATION ${NORVIK_CMAKE_DIR} COMPONENT dev)

# pkg-config: norvik-host for hosts, norvik-collector for plug-ins. pkg-config prints a path as
# its variables spell it, so a prefix worked out from ${pcfiledir} would give
# .../pkgconfig/../../../include in every flag and in each host's run path. The prefix is written
# when installing instead, normalised: the install's own (`cmake --install --prefix` and DESTDIR
# honoured), so a prefix moved afterwards is named with --define-variable=prefix=DIR. Each install
# makes its files in a folder of its own: two installs from one build may run at once.
set(NORVIK_PC_PREFIX "@NORVIK_PC_PREFIX@")
foreach(pc norvik-host norvik-collector)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/package/${pc}.pc.in
                   @ONLY)
endforeach()
install(CODE "
    get_filename_component(NORVIK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    string(RANDOM LENGTH 12 pc_folder)
    set(pc_folder \"${PROJECT_BINARY_DIR}/package/pkgconfig-\${pc_folder}\")
    foreach(pc norvik-host norvik-collector)
        configure_file(\"${PROJECT_BINARY_DIR}/package/\${pc}.pc.in\" \"\${pc_folder}/\${pc}.pc\" @ONLY)
    endforeach()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
         FILES \"\${pc_folder}/norvik-host.pc\" \"\${pc_folder}/norvik-collector.pc\")
    file(REMOVE_RECURSE \"\${pc_folder}\")"
    COMPONENT dev)
