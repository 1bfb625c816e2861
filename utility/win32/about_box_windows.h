// SPDX-License-Identifier: MIT
// The About box: template 100, modal over its owner and centred on it.
#pragma once

#include <windows.h>

void RunAboutBox(HWND owner);
