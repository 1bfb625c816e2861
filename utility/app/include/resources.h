// SPDX-License-Identifier: MIT
// The utility's resources, in one place as a resource script would hold them: the
// string table, menu 310, the accelerator table, the About box's template, the
// version and the icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QString>
#include <vector>

#include "dialog_template.h"

namespace res {

// Identifiers of the resources and commands.
constexpr int IDR_MAINFRAME = 128;
constexpr int IDR_MAINMENU = 310;
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDP_OLE_INIT_FAILED = 100;
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;

constexpr int ID_MENU_ABOUT = 32771;
constexpr int ID_MENU_EXIT = 32772;
constexpr int ID_MENU_OPEN = 32773;
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// The string table; an empty string for an id it does not hold.
QString String(int id);

// The seven fields of the document template string (128).
QStringList TemplateFields();

// Menu 310: top-level entries and their items. Command 0 marks an entry with no
// command; a separator has an empty text.
struct MenuItem {
    QString text;
    int command;
    std::vector<MenuItem> items;  // a pop-up's items
};
const std::vector<MenuItem>& MainMenu();

// The accelerator table (128).
struct Accelerator {
    QKeySequence keys;
    int command;
};
const std::vector<Accelerator>& Accelerators();

const DialogTemplate& AboutBoxTemplate();  // 100

// Version 1.1.0.1.
constexpr const char* kVersion = "1.1.0.1";
constexpr const char* kFileDescription = "PCI Express Digital IO Card Utilty ";
constexpr const char* kProductName = "TARVEX";

// The application icon (icon group 128): 32 x 32 and 16 x 16, 16 colours.
QIcon AppIcon();

// The application icon painted at `size` x `size` pixels.
QImage AppIconImage(int size);

}  // namespace res
