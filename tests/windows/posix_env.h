// SPDX-License-Identifier: MIT
// setenv for the suites of tests/ that run under Wine too: the C runtime's
// _putenv_s, which every module of the process sees (they share msvcrt.dll).
#pragma once

#include <stdlib.h>

inline int setenv(const char* name, const char* value, int) {
    return _putenv_s(name, value);
}
