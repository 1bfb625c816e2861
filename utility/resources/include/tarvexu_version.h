/* SPDX-License-Identifier: MIT */
/* The utility's version and the names in its version block. Plain preprocessor
   definitions: the C++ sources and the Windows resource compiler both read them. */
#pragma once

#define TARVEXU_VERSION_NUMBERS 1, 1, 0, 1
#define TARVEXU_VERSION_TEXT "1.1.0.1"
#define TARVEXU_FILE_DESCRIPTION "PCI Express Digital IO Card Utilty "
#define TARVEXU_PRODUCT_NAME "TARVEX"
#define TARVEXU_FILE_NAME "TARVEXU.exe"
