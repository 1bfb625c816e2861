// SPDX-License-Identifier: MIT
// A dialog template of the utility's data as Windows reads it: a DLGTEMPLATEEX in
// memory, for CreateDialogIndirectParamW and DialogBoxIndirectParamW. Windows itself
// then turns the dialog units into pixels with the base units of the font it names.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialog_data.h"

// UTF-8 to UTF-16, for the Windows API.
std::wstring Wide(std::string_view utf8);

// The template words of `data` with the dialog's own `style`, in the utility's dialog
// font. The result is DWORD-aligned where it starts.
std::vector<DWORD> BuildDialogTemplate(const DialogTemplateData& data, DWORD style);

inline const DLGTEMPLATE* AsTemplate(const std::vector<DWORD>& words) {
    return reinterpret_cast<const DLGTEMPLATE*>(words.data());
}
