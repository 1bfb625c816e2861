// SPDX-License-Identifier: MIT
// The utility's resources, in one place as a resource script would hold them: the
// string table, menu 310, the accelerator table, the templates of the About box (100)
// and the form (101) and the version. Plain data: the Qt build and the Win32 build
// both read it, each turning it into its own objects.
#pragma once

#include <string_view>
#include <vector>

#include "dialog_data.h"
#include "tarvexu_version.h"

namespace res {

// Identifiers of the resources and commands.
constexpr int IDR_MAINFRAME = 128;
constexpr int IDR_MAINMENU = 310;
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_PANEL_FORM = 101;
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
std::string_view StringText(int id);

// Field `index` of the document template string (128), empty past the seventh.
std::string_view TemplateField(int index);

// Menu 310: top-level entries and their items. Command 0 marks an entry with no
// command; a separator has an empty text.
struct MenuItem {
    std::string_view text;
    int command;
    std::vector<MenuItem> items;  // a pop-up's items
};
const std::vector<MenuItem>& MainMenu();

// The accelerator table (128): a key by its Windows virtual-key code with modifiers.
enum AcceleratorModifier : unsigned {
    kShift = 0x04,    // FSHIFT
    kControl = 0x08,  // FCONTROL
    kAlt = 0x10,      // FALT
};
namespace vk {
constexpr unsigned kBack = 0x08, kInsert = 0x2D, kDelete = 0x2E, kF6 = 0x75;
}
struct Accelerator {
    unsigned key;        // virtual-key code; a letter is its upper-case character
    unsigned modifiers;  // AcceleratorModifier flags
    int command;
};
const std::vector<Accelerator>& Accelerators();

// The font both templates name (DS_SETFONT): its base units turn dialog units into
// pixels.
constexpr const char* kDialogFontName = "MS Shell Dlg";
constexpr int kDialogFontPoints = 8;

const DialogTemplateData& AboutBoxData();   // 100
const DialogTemplateData& PanelFormData();  // 101

constexpr const char* kVersion = TARVEXU_VERSION_TEXT;
constexpr const char* kFileDescription = TARVEXU_FILE_DESCRIPTION;
constexpr const char* kProductName = TARVEXU_PRODUCT_NAME;

}  // namespace res
