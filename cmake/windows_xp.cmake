# SPDX-License-Identifier: MIT
# Every binary of the Windows build loads on Windows XP SP3 and later: the headers
# declare nothing newer, and each file's header claims that version (5.1) of the
# system and of its subsystem. Windows.ImportsSinceXp checks what the shipped files
# import.
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501)
add_link_options(LINKER:--major-os-version,5,--minor-os-version,1
    LINKER:--major-subsystem-version,5,--minor-subsystem-version,1)
