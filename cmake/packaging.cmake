# SPDX-License-Identifier: MIT
# Debian packages made by CPack from the install rules: the libraries, their
# development files, the tool and the bench utility. `cpack -G DEB` in a build
# folder writes them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VENDOR "TARVEX card software")
set(TARVEX_PACKAGE_CONTACT "TARVEX card software team <tarvex@localhost>" CACHE STRING
    "The maintainer the Debian packages name")
set(CPACK_PACKAGE_CONTACT ${TARVEX_PACKAGE_CONTACT})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's own description begins with its synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Our own libraries, which dpkg-shlibdeps finds in the staged package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

set(CPACK_COMPONENTS_ALL libraries development tool utility)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libortex-32-0)
set(CPACK_DEBIAN_LIBRARIES_DESCRIPTION
    "access to TARVEX PCI digital I/O cards\nThe card-access library Ortex_32, the driver-access layer ZynDrvX32 and the\nsimulated bench that it loads for a machine file. Members of the system group\ntarvex may drive the cards.")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/libortex-32-0/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/libortex-32-0/postrm
    ${PROJECT_SOURCE_DIR}/cmake/debian/libortex-32-0/triggers)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_DEPENDS "adduser")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libortex-32-dev)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "development files for TARVEX PCI digital I/O cards\nHeaders, the pkg-config file and the CMake package of Ortex_32 and ZynDrvX32.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS libraries)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME tarvex)
set(CPACK_DEBIAN_TOOL_DESCRIPTION
    "command-line tool for TARVEX PCI digital I/O cards\nThe tool scans the PCI buses, lists the cards, reads and writes their ports\nand drives the simulated bench; with its man page, bash completion and the\ndemo bench.")
set(CPACK_COMPONENT_TOOL_DEPENDS libraries)

set(CPACK_DEBIAN_UTILITY_PACKAGE_NAME tarvexu)
set(CPACK_DEBIAN_UTILITY_DESCRIPTION
    "bench utility for TARVEX PCI digital I/O cards\nTARVEXU, the windowed bench utility: card and connector selectors, directions,\nbits, bytes and a message list.")
set(CPACK_COMPONENT_UTILITY_DEPENDS libraries)
set(CPACK_DEBIAN_UTILITY_PACKAGE_SECTION electronics)

# Each package's copyright file and changelog, as Debian keeps them.
string(TIMESTAMP TARVEX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
tarvex_gzip(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog
    ${PROJECT_BINARY_DIR}/debian/changelog.gz)
foreach(component libraries development tool utility)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
