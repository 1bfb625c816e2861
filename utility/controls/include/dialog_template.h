// SPDX-License-Identifier: MIT
// A dialog template as a resource script holds it: the dialog's caption and size and
// its controls, all in dialog units.
#pragma once

#include <QString>
#include <vector>

// A control of a dialog template, in dialog units.
enum class ControlKind {
    Icon,
    Text,         // static text, left-aligned
    CentredText,  // static text, centred
    RightText,    // static text, right-aligned
    EtchedLine,
    EtchedFrame,
    GroupBox,
    Radio,     // plain: only code checks it
    CheckBox,  // automatic
    Edit,
    PushButton,
    LampButton,  // a CCButton
    ListBox,
};
// Extended styles of a control that the forms builder draws.
constexpr unsigned kExDlgModalFrame = 0x0001;  // WS_EX_DLGMODALFRAME: a raised dialog frame

struct DialogControl {
    int id;
    ControlKind kind;
    QString text;
    int x, y, width, height;
    unsigned exStyle = 0;  // kEx... flags
};
struct DialogTemplate {
    int id;
    QString caption;
    int width, height;
    std::vector<DialogControl> controls;
};
