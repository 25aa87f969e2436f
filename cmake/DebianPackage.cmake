# `cpack -G DEB` in a build tree: two packages made from the install components, under /usr.
#
#   product-event-evidence-collector      (component runtime) the tool, its manual page and
#                                         completion, the plug-in and libtshostmain in
#                                         lib/<multiarch>/tshost, the mapping files' schemas
#   product-event-evidence-collector-dev  (component dev) the headers, the collector library, the
#                                         CMake package, the pkg-config files and the examples
#
# Both carry the copyright file and the Debian changelog; dependencies come from dpkg-shlibdeps.
# CI runs lintian on both (tests/sdk/DebianPackage.cmake).

set(PEEC_DEB_PACKAGE product-event-evidence-collector)
set(PEEC_DEB_DEV_PACKAGE ${PEEC_DEB_PACKAGE}-dev)
# The Debian revision: the packaging's own version on top of the project's.
set(PEEC_DEB_REVISION 1)
set(PEEC_DEB_VERSION ${PROJECT_VERSION}-${PEEC_DEB_REVISION})
set(PEEC_DEB_MAINTAINER "Norvik troubleshooting team <troubleshooting@norvik.invalid>")

# The documentation Debian asks of every package, in /usr/share/doc/PACKAGE.
set(PEEC_DEB_DOC_DIR ${PROJECT_BINARY_DIR}/package/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${PEEC_DEB_DOC_DIR}/changelog.Debian @ONLY)
peec_gzip(${PEEC_DEB_DOC_DIR}/changelog.Debian ${PEEC_DEB_DOC_DIR}/changelog.Debian.gz)
peec_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PEEC_DEB_DOC_DIR}/changelog.gz)
set(components runtime dev)
set(packages ${PEEC_DEB_PACKAGE} ${PEEC_DEB_DEV_PACKAGE})
foreach(component package IN ZIP_LISTS components packages)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
                  ${PEEC_DEB_DOC_DIR}/changelog.Debian.gz ${PEEC_DEB_DOC_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/host ${PROJECT_SOURCE_DIR}/examples/plugin
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PEEC_DEB_DEV_PACKAGE}/examples
        COMPONENT dev)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PEEC_DEB_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PEEC_DEB_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PEEC_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# Directories as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${PEEC_DEB_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "evidence-collector plug-in for product, event and error code
The plug-in answers three questions of a troubleshooting model from the
data its host hands over: the product class, the event the product
reported and the extended error code that came with it, each looked up in
an XML mapping file beside the model.
.
The package also holds tshost, a stand-in host that runs the plug-in on
one case, on a CSV file of cases or to explain a state, checks mapping
files for mistakes and checks any plug-in against the contract, and
libtshostmain, the host library the plug-in logs through.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${PEEC_DEB_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${PEEC_DEB_PACKAGE} (= ${PEEC_DEB_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "SDK for evidence-collector hosts and plug-ins
The headers of the evidence-collector contract, the collector library that
every plug-in links, and the CMake package Norvik and the pkg-config files
norvik-host and norvik-collector that find them and libtshostmain.
.
A minimal host and a minimal second plug-in, built from the installed
files alone, are in the examples folder.")
# libtshostmain lies in the plug-in folder, where dpkg-shlibdeps does not look by itself; it is
# the runtime package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PEEC_OUTPUT_DIR})
include(CPack)
