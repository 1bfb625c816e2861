# SPDX-License-Identifier: MIT
# What the 32-bit Windows build needs beyond the common settings.

# Static runtime: the DLLs and programs need nothing but Windows' own DLLs.
add_link_options(-static-libgcc -static-libstdc++ -static)

# Windows XP SP3 and later.
include(${CMAKE_CURRENT_LIST_DIR}/windows_xp.cmake)

# Windows has no rpath: every DLL and program of the build sits in one folder, where
# the loader looks first.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# The system's names for the DLLs: Ortex_32.dll, not libOrtex_32.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# toml++ in header-only mode: Debian's package builds its library for the host only.
# Its headers are reached through a folder of their own, so that the host's other
# headers stay out of the compiler's search path.
set(TARVEX_TOML_INCLUDE ${PROJECT_BINARY_DIR}/toml-include)
file(MAKE_DIRECTORY ${TARVEX_TOML_INCLUDE})
file(CREATE_LINK /usr/include/toml++ ${TARVEX_TOML_INCLUDE}/toml++ SYMBOLIC)
add_library(tomlplusplus_header_only INTERFACE)
target_include_directories(tomlplusplus_header_only SYSTEM INTERFACE ${TARVEX_TOML_INCLUDE})
target_compile_definitions(tomlplusplus_header_only INTERFACE TOML_HEADER_ONLY=1)
add_library(tomlplusplus::tomlplusplus ALIAS tomlplusplus_header_only)
