// SPDX-License-Identifier: MIT
#include "panel_form.h"

#include "utility_resources.h"

// Converts the template data on the first call and returns that same object afterwards.
const DialogTemplate& PanelFormTemplate() {
    static const DialogTemplate kForm = QtTemplate(res::PanelFormData());
    return kForm;
}
