// SPDX-License-Identifier: MIT
#include "dialog_template.h"

// Copies a template field by field, converting the texts; the controls keep their order, which
// BuildControls turns into creation and tab order.
DialogTemplate QtTemplate(const DialogTemplateData& data) {
    DialogTemplate form{data.id, QString::fromStdString(data.caption), data.width, data.height, {}};
    form.controls.reserve(data.controls.size());
    for (const DialogControlData& c : data.controls)
        form.controls.push_back(
            {c.id, c.kind, QString::fromStdString(c.text), c.x, c.y, c.width, c.height, c.exStyle});
    return form;
}
