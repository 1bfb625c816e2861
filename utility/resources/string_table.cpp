// SPDX-License-Identifier: MIT
#include <map>

#include "utility_resources.h"

namespace res {

std::string_view StringText(int id) {
    static const std::map<int, std::string_view> kStrings = {
        {IDP_OLE_INIT_FAILED,
         "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
        {IDR_MAINFRAME,
         "TARVEXU V1.1\n\nTARVEX_48IO\n\n\nTARVEX48IO.Document\nTARVEX_48IO.Document"},
        {AFX_IDS_APP_TITLE, "TARVEX_48IO"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {59136, "EXT"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {59139, "SCRL"},
        {59140, "OVR"},
        {59141, "REC"},
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {57602, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {57604, "Save the active document with a new name\nSave As"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {57664, "Display program information, version number and copyright\nAbout"},
        {57665, "Quit the application; prompts to save documents\nExit"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {59392, "Show or hide the toolbar\nToggle ToolBar"},
        {59393, "Show or hide the status bar\nToggle Status Bar"},
        {61184, "Change the window size"},
        {61185, "Change the window position"},
        {61186, "Reduce the window to an icon"},
        {61187, "Enlarge the window to full size"},
        {61188, "Switch to the next document window"},
        {61189, "Switch to the previous document window"},
        {61190, "Close the active window and prompts to save the documents"},
        {61202, "Restore the window to normal size"},
        {61203, "Activate Task List"},
    };
    const auto it = kStrings.find(id);
    return it == kStrings.end() ? std::string_view() : it->second;
}

std::string_view TemplateField(int index) {
    std::string_view rest = StringText(IDR_MAINFRAME);
    for (int i = 0; i < index; ++i) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) return {};
        rest.remove_prefix(end + 1);
    }
    return rest.substr(0, rest.find('\n'));
}

}  // namespace res
