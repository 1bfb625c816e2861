// SPDX-License-Identifier: MIT
// The forms builder: a dialog template's controls as widgets, placed in the dialog
// units of the font the form actually uses. Every kind of control is drawn here,
// one way, for the About box and the panel's form alike.
#pragma once

#include <QIcon>
#include <QWidget>
#include <map>

#include "dialog_template.h"

// A form's controls by identifier; controls with identifier -1 are not in it.
using ControlMap = std::map<int, QWidget*>;

// Gives `host` the dialogs' font and fixes it at the template's size in that font's
// dialog units.
void SizeToTemplate(QWidget* host, const DialogTemplate& form);

// Builds the template's controls on `host` in template order, which is also their tab
// order, in the dialog units of the host's font. Icon controls show `icon`. A control
// of the dialog-modal frame style (kExDlgModalFrame) has its raised frame in the outer
// pixels of its rectangle, as Windows' non-client area, and the rest for itself.
ControlMap BuildControls(QWidget* host, const DialogTemplate& form, const QIcon& icon = QIcon());
