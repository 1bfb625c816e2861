// SPDX-License-Identifier: MIT
// A dialog template as a resource script holds it: the dialog's caption and size and
// its controls, all in dialog units. The text type is the toolkit's: each build
// reads the one copy of the data below through its own string type.
#pragma once

#include <string>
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
// Extended styles of a control.
constexpr unsigned kExDlgModalFrame = 0x0001;  // WS_EX_DLGMODALFRAME: a raised dialog frame

template <class Text>
struct BasicDialogControl {
    int id;
    ControlKind kind;
    Text text;
    int x, y, width, height;
    unsigned exStyle = 0;  // kEx... flags
};
template <class Text>
struct BasicDialogTemplate {
    int id;
    Text caption;
    int width, height;
    std::vector<BasicDialogControl<Text>> controls;
};

// The templates as the program holds them, texts in UTF-8.
using DialogControlData = BasicDialogControl<std::string>;
using DialogTemplateData = BasicDialogTemplate<std::string>;
