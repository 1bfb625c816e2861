# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place on Windows: the DLLs, tarvex.exe and its sim
# module in bin, the import libraries (GNU and MSVC's format) and the .def files of
# Ortex_32.dll in lib, the headers and the demo machine.
install(TARGETS Ortex_32 ZynDrvX32 tarvex RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(TARGETS tarvex_sim_commands LIBRARY DESTINATION bin)
install(FILES $<TARGET_FILE:TarvexSim> DESTINATION bin)
install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/libOrtex_32_plain.a
    cardlib/windows/Ortex_32.def cardlib/windows/Ortex_32_plain.def DESTINATION lib)
install(FILES ${TARVEX_MSVC_IMPORT_LIBRARY} DESTINATION lib)
install(FILES cardlib/include/ortex.h cardlib/include/ortex_api.h cardlib/include/ortex_ext.h
    card/include/tarvex_card.h driver/include/zyndrvx.h driver/include/zyndrvx_ext.h
    registry/include/tarvex_registry.h
    DESTINATION include)
install(FILES sim/machines/demo.toml DESTINATION share/tarvex/machines)
