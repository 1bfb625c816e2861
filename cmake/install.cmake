# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place: the libraries and their headers, the tool
# and its sim module, the demo machine, a pkg-config file, a CMake package
# (find_package(Ortex)) and the udev rule, each file in one component
# (`cmake --install --component`). With the prefix /usr the libraries go to the
# multiarch folder (GNUInstallDirs), as the Debian packages of debian/ have them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TARVEX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rule goes, below the install prefix")

# The libraries sit side by side in the build as after an install, so they carry the
# install's rpath in the build too. A build rpath that the install rewrites would be
# padded with empty entries, and the loader searches the current folder for those.
foreach(target Ortex_32 ZynDrvX32 TarvexSim)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
endforeach()
set_target_properties(tarvex_sim_commands PROPERTIES INSTALL_RPATH "$ORIGIN/.." BUILD_WITH_INSTALL_RPATH ON)
# The programs find the libraries by an rpath only where the system's loader would not.
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
    set(TARVEX_PROGRAM_RPATH "")
else()
    set(TARVEX_PROGRAM_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()
set_target_properties(tarvex PROPERTIES INSTALL_RPATH "${TARVEX_PROGRAM_RPATH}")
target_include_directories(Ortex_32 PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(ZynDrvX32 PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS Ortex_32 ZynDrvX32 EXPORT OrtexTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development)
# The simulator is loaded by its SONAME at run time and has no C header: nothing links
# it, so it has no linker name and no CMake target.
install(TARGETS TarvexSim LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_SKIP)
install(TARGETS tarvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(TARGETS tarvex_sim_commands LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tarvex COMPONENT tool)
install(FILES cardlib/include/ortex.h cardlib/include/ortex_api.h cardlib/include/ortex_ext.h
    card/include/tarvex_card.h driver/include/zyndrvx.h driver/include/zyndrvx_ext.h
    registry/include/tarvex_registry.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES sim/machines/demo.toml DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvex/machines COMPONENT tool)
install(FILES driver/60-tarvex.rules DESTINATION ${TARVEX_UDEV_RULES_DIR} COMPONENT libraries)

install(EXPORT OrtexTargets NAMESPACE Ortex:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ortex
    COMPONENT development)
configure_package_config_file(cmake/OrtexConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/OrtexConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ortex)
# A later minor version keeps the interface of an earlier one, and the SONAME is the
# major number: find_package(Ortex 0.1) takes 0.1.x, 0.2 and on, and not 1.0.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OrtexConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OrtexConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/OrtexConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ortex COMPONENT development)

# Written at install time with the prefix of that install (`--prefix`), in absolute
# paths, so that pkg-config leaves out the system's own folders.
install(CODE "
    set(TARVEX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(CMAKE_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
    set(CMAKE_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
    set(PROJECT_VERSION ${PROJECT_VERSION})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/ortex.pc.in ${CMAKE_CURRENT_BINARY_DIR}/ortex.pc @ONLY)"
    COMPONENT development)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ortex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)

if(TARGET TARVEXU)
    set_target_properties(TARVEXU PROPERTIES INSTALL_RPATH "${TARVEX_PROGRAM_RPATH}")
    install(TARGETS TARVEXU RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT utility)
    install(FILES utility/app/tarvexu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT utility)
    tarvex_gzip(tarvexu_man_page ${PROJECT_SOURCE_DIR}/utility/app/TARVEXU.1
        ${PROJECT_BINARY_DIR}/utility/app/TARVEXU.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/utility/app/TARVEXU.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT utility)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/utility/app/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT utility)
    install(FILES utility/app/org.tarvex.tarvexu.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT utility)
    install(FILES utility/app/TARVEXU.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME TARVEXU COMPONENT utility)
endif()

install(FILES ${PROJECT_BINARY_DIR}/tools/tarvex/tarvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT tool)
install(FILES tools/tarvex/tarvex.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME tarvex COMPONENT tool)
