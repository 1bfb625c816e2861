// SPDX-License-Identifier: MIT
// The panel's form: dialog template 101, its controls in template order.
#pragma once

#include "dialog_template.h"

constexpr int IDD_PANEL_FORM = 101;

const DialogTemplate& PanelFormTemplate();
