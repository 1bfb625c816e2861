// SPDX-License-Identifier: MIT
// The dialog templates in Qt's strings, for the forms builder.
#pragma once

#include <QString>

#include "dialog_data.h"

using DialogControl = BasicDialogControl<QString>;
using DialogTemplate = BasicDialogTemplate<QString>;

// `data` with its UTF-8 texts as QStrings.
DialogTemplate QtTemplate(const DialogTemplateData& data);
