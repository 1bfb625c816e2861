#include "about_dlg.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include "dialog_units.h"
#include "resources.h"

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
    const DialogTemplate& t = res::AboutBoxTemplate();
    setFont(DialogFont());
    const BaseUnits units = BaseUnitsOf(font());
    setWindowTitle(t.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(DluToPixels(QRect(0, 0, t.width, t.height), units).size());
    for (const DialogControl& c : t.controls) {
        const QRect place = DluToPixels(QRect(c.x, c.y, c.width, c.height), units);
        QWidget* control = nullptr;
        switch (c.kind) {
            case ControlKind::Icon: {
                auto* icon = new QLabel(this);
                icon->setPixmap(res::AppIcon().pixmap(32, 32));
                icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                control = icon;
                break;
            }
            case ControlKind::Text: {
                auto* text = new QLabel(c.text, this);
                text->setTextFormat(Qt::PlainText);
                text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                control = text;
                break;
            }
            case ControlKind::EtchedLine: {
                auto* line = new QFrame(this);
                line->setFrameShape(QFrame::HLine);
                line->setFrameShadow(QFrame::Sunken);
                control = line;
                break;
            }
            default:  // the About box has no other kind of control
                break;
        }
        if (control != nullptr) control->setGeometry(place);
    }
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
