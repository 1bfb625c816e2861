# SPDX-License-Identifier: MIT
# Ortex_32.lib: the import library of Ortex_32.dll for linkers that follow MSVC's
# rules (link.exe, lld-link). They refuse GNU dlltool's import objects under their
# default /safeseh; LLVM's tools make short import objects, which they take.
#
# A C program's call of the stdcall Ortex_open2() references _Ortex_open2@0. Every
# operation that the export table has under its decorated name is imported by that
# name, as MSVC's own import libraries import decorated stdcall exports (name type
# "name", made by `lld-link /def`, which reads a .def as `lib /def` does). The
# operations exported under their plain names alone (the extension interface) are
# imported by those names: `llvm-dlltool -k` makes _Ortex_ext_scan@0 import
# Ortex_ext_scan. llvm-lib joins the two. Both lists come from Ortex_32.def, so the
# library follows the export table.
find_program(TARVEX_LLD_LINK lld-link REQUIRED)
find_program(TARVEX_LLVM_DLLTOOL llvm-dlltool REQUIRED)
find_program(TARVEX_LLVM_LIB llvm-lib REQUIRED)

set(export_table ${PROJECT_SOURCE_DIR}/cardlib/windows/Ortex_32.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${export_table})
file(STRINGS ${export_table} exports REGEX "^ +[^ ;]+ = [^ ]+@[0-9]+ @[0-9]+$")
set(decorated "")
set(plain_symbols "")
foreach(entry IN LISTS exports)
    string(REGEX MATCH "^ +([^ ]+) = ([^ ]+)@([0-9]+) " matched "${entry}")
    set(name ${CMAKE_MATCH_1})
    set(symbol ${CMAKE_MATCH_2}@${CMAKE_MATCH_3})
    if(name STREQUAL "_${symbol}")
        list(APPEND decorated ${name})
    elseif(name STREQUAL CMAKE_MATCH_2)
        list(APPEND plain_symbols ${symbol})
    else()
        message(FATAL_ERROR "Ortex_32.def: ${name} exports ${symbol} under neither of its names")
    endif()
endforeach()
# A plain name whose decorated twin is exported needs no import of its own.
set(plain_only "")
foreach(symbol IN LISTS plain_symbols)
    if(NOT "_${symbol}" IN_LIST decorated)
        list(APPEND plain_only ${symbol})
    endif()
endforeach()
if(NOT decorated OR NOT plain_only)
    message(FATAL_ERROR "Ortex_32.def: no decorated or no plain-only exports read")
endif()

set(msvc_dir ${PROJECT_BINARY_DIR}/msvc-import-library)
list(JOIN decorated "\n    " decorated_lines)
list(JOIN plain_only "\n    " plain_lines)
file(GENERATE OUTPUT ${msvc_dir}/decorated.def
    CONTENT "LIBRARY Ortex_32.dll\nEXPORTS\n    ${decorated_lines}\n")
file(GENERATE OUTPUT ${msvc_dir}/plain.def
    CONTENT "LIBRARY Ortex_32.dll\nEXPORTS\n    ${plain_lines}\n")

set(TARVEX_MSVC_IMPORT_LIBRARY ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/Ortex_32.lib)
add_custom_command(OUTPUT ${TARVEX_MSVC_IMPORT_LIBRARY}
    COMMAND ${TARVEX_LLD_LINK} /nologo /machine:x86 /def:${msvc_dir}/decorated.def
            /out:${msvc_dir}/decorated.lib
    COMMAND ${TARVEX_LLVM_DLLTOOL} -m i386 -k -d ${msvc_dir}/plain.def -l ${msvc_dir}/plain.lib
    COMMAND ${CMAKE_COMMAND} -E rm -f ${TARVEX_MSVC_IMPORT_LIBRARY}
    COMMAND ${TARVEX_LLVM_LIB} /nologo /out:${TARVEX_MSVC_IMPORT_LIBRARY}
            ${msvc_dir}/decorated.lib ${msvc_dir}/plain.lib
    DEPENDS ${msvc_dir}/decorated.def ${msvc_dir}/plain.def
    COMMENT "Ortex_32.lib, the import library of Ortex_32.dll for MSVC-rule linkers"
    VERBATIM)
add_custom_target(Ortex_32_msvc_import_library ALL DEPENDS ${TARVEX_MSVC_IMPORT_LIBRARY})
