// SPDX-License-Identifier: MIT
#include "resources.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <map>

#include "app_icon.h"

namespace res {

QString String(int id) {
    static const std::map<int, const char*> kStrings = {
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
    return it == kStrings.end() ? QString() : QString::fromUtf8(it->second);
}

QStringList TemplateFields() {
    return String(IDR_MAINFRAME).split(u'\n');
}

const std::vector<MenuItem>& MainMenu() {
    static const std::vector<MenuItem> kMenu = {
        {"&File", 0, {{"&Open", ID_MENU_OPEN, {}}, {"", 0, {}}, {"&Exit", ID_MENU_EXIT, {}}}},
        {"&Driver", 0, {}},
        {"&Option", 0, {}},
        {"&Help", 0, {{"&About  TARVXU", ID_MENU_ABOUT, {}}}},
    };
    return kMenu;
}

const std::vector<Accelerator>& Accelerators() {
    static const std::vector<Accelerator> kAccelerators = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
    return kAccelerators;
}

const DialogTemplate& AboutBoxTemplate() {
    static const DialogTemplate kAbout = {
        IDD_ABOUTBOX,
        "About TARVEXU",
        171,
        93,
        {
            {-1, ControlKind::Icon, "", 14, 14, 21, 20},
            {-1, ControlKind::Text, "TARVEXU , Version 1.1", 42, 14, 114, 8},
            {-1, ControlKind::EtchedLine, "", 1, 39, 169, 3},
            {-1, ControlKind::Text, "PCI Express Digital I/O Card Utility", 40, 45, 114, 8},
        },
    };
    return kAbout;
}

QImage AppIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double u = static_cast<double>(size) / appicon::kGrid;
    for (const appicon::Rect& r : appicon::Rects())
        p.fillRect(QRectF(r.x * u, r.y * u, r.width * u, r.height * u).toAlignedRect(),
                   QColor(QRgb(0xFF000000 | r.rgb)));
    return image;
}

QIcon AppIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(AppIconImage(32)));
    icon.addPixmap(QPixmap::fromImage(AppIconImage(16)));
    return icon;
}

}  // namespace res
