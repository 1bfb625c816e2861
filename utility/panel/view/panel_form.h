// SPDX-License-Identifier: MIT
// The panel's form: dialog template 101, its controls in template order.
#pragma once

#include "dialog_template.h"

const DialogTemplate& PanelFormTemplate();
