# `cpack -G DEB` in a build tree: one .deb with everything `cmake --install` puts into a prefix,
# under /usr: the tool in bin, the plug-in and libtshostmain in lib/tshost, the headers, the CMake
# package and the pkg-config files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME product-event-evidence-collector)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Evidence-collector plug-in, the stand-in host tshost and the SDK to build hosts and plug-ins")
set(CPACK_PACKAGE_CONTACT "Norvik troubleshooting team <troubleshooting@norvik.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_STRIP_FILES ON)
# libtshostmain lies in a private folder where dpkg-shlibdeps does not look; the rest is named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libxerces-c3.2")
include(CPack)
