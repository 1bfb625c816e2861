// SPDX-License-Identifier: MIT
#include "resources.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <map>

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

namespace {

// The 16 colours of the icon.
constexpr QRgb kBlack = 0xFF000000, kDarkGreen = 0xFF008000, kGreen = 0xFF00FF00,
               kYellow = 0xFFFFFF00, kOlive = 0xFF808000, kGrey = 0xFF808080, kSilver = 0xFFC0C0C0,
               kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;

// A digital I/O card: a green board with two connectors and a row of lamps.
QPixmap CardImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double u = size / 32.0;
    const auto rect = [u](double x, double y, double w, double h) {
        return QRectF(x * u, y * u, w * u, h * u).toAlignedRect();
    };
    p.fillRect(rect(2, 6, 28, 18), QColor(kBlack));
    p.fillRect(rect(3, 7, 26, 16), QColor(kDarkGreen));
    for (int i = 0; i < 6; ++i)
        p.fillRect(rect(6 + 4 * i, 24, 2, 3), QColor(kYellow));  // edge pins
    p.fillRect(rect(5, 9, 9, 4), QColor(kSilver));               // connector J6
    p.fillRect(rect(18, 9, 9, 4), QColor(kSilver));              // connector J8
    p.fillRect(rect(5, 13, 9, 1), QColor(kGrey));
    p.fillRect(rect(18, 13, 9, 1), QColor(kGrey));
    p.fillRect(rect(11, 16, 10, 5), QColor(kBlack));  // the chip
    p.fillRect(rect(12, 17, 8, 3), QColor(kOlive));
    p.fillRect(rect(5, 17, 2, 2), QColor(kRed));  // lamps
    p.fillRect(rect(24, 17, 2, 2), QColor(kGreen));
    p.fillRect(rect(12, 17, 1, 1), QColor(kWhite));
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    icon.addPixmap(CardImage(32));
    icon.addPixmap(CardImage(16));
    return icon;
}

}  // namespace res
