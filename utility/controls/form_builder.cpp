// SPDX-License-Identifier: MIT
#include "form_builder.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cc_button.h"
#include "dialog_units.h"
#include "etched_style.h"
#include "list_box.h"
#include "modal_frame.h"
#include "plain_radio.h"

namespace {

// Turns a dialog template into child widgets of a host. SizeToTemplate sets the font and the fixed
// size, and BuildControls then measures that same font, so it should run second. For each control
// NewControl picks the widget class, and BuildControls places it, adds a modal frame if asked and
// records it by identifier. The host owns the widgets as their parent; the returned map only
// points to them.
QLabel* NewText(const QString& text, Qt::Alignment alignment, QWidget* host) {
    auto* label = new QLabel(text, host);
    // Without this, QLabel guesses the format and would interpret a text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

// Etched lines and frames are Windows' etched statics; EtchedStyle draws their edges.
QFrame* NewEtched(QFrame::Shape shape, QWidget* host) {
    auto* frame = new QFrame(host);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    // setStyle does not take ownership, so one style object can serve all etched controls.
    frame->setStyle(EtchedStyle::Instance());
    return frame;
}

// A group box as Windows draws it: the title on the etched frame's top line.
QGroupBox* NewGroupBox(const QString& title, QWidget* host) {
    auto* box = new QGroupBox(title, host);
    box->setStyle(EtchedStyle::Instance());
    return box;
}

QWidget* NewControl(const DialogControl& c, const QIcon& icon, QWidget* host) {
    switch (c.kind) {
        case ControlKind::Icon: {
            auto* label = new QLabel(host);
            label->setPixmap(icon.pixmap(32, 32));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::Text:
            return NewText(c.text, Qt::AlignLeft | Qt::AlignTop, host);
        case ControlKind::CentredText:
            return NewText(c.text, Qt::AlignHCenter | Qt::AlignVCenter, host);
        case ControlKind::RightText:
            return NewText(c.text, Qt::AlignRight | Qt::AlignVCenter, host);
        case ControlKind::EtchedLine:
            return NewEtched(QFrame::HLine, host);
        case ControlKind::EtchedFrame:
            return NewEtched(QFrame::Box, host);
        case ControlKind::GroupBox:
            return NewGroupBox(c.text, host);
        case ControlKind::Radio: {
            auto* radio = new PlainRadio(c.text, host);
            // Radio buttons with the same parent are otherwise one exclusive group, and checking
            // one from code would uncheck another.
            radio->setAutoExclusive(false);
            radio->setFocusPolicy(Qt::ClickFocus);  // no tab stop
            return radio;
        }
        case ControlKind::CheckBox:
            return new QCheckBox(c.text, host);
        case ControlKind::Edit:
            return new QLineEdit(c.text, host);
        case ControlKind::PushButton:
            return new QPushButton(c.text, host);
        case ControlKind::LampButton: {
            auto* button = new CCButton(host);
            button->setText(c.text);
            return button;
        }
        case ControlKind::ListBox:
            return new ListBox(host);
    }
    // A kind without a case above would end here, which is undefined behaviour, so a new kind
    // needs its own case.
    Q_UNREACHABLE();
}

// Statics and group boxes are decoration: as on Windows, the mouse goes through them
// to the controls under them.
bool IsDecoration(ControlKind kind) {
    switch (kind) {
        case ControlKind::Icon:
        case ControlKind::Text:
        case ControlKind::CentredText:
        case ControlKind::RightText:
        case ControlKind::EtchedLine:
        case ControlKind::EtchedFrame:
        case ControlKind::GroupBox:
            return true;
        // Kinds not listed above keep receiving the mouse, so a new static kind has to be added to
        // the list.
        default:
            return false;
    }
}

}  // namespace

void SizeToTemplate(QWidget* host, const DialogTemplate& form) {
    // The font has to be set before the size, because the base units are measured from it.
    host->setFont(DialogFont());
    host->setFixedSize(
        DluToPixels(QRect(0, 0, form.width, form.height), BaseUnitsOf(host->font())).size());
}

ControlMap BuildControls(QWidget* host, const DialogTemplate& form, const QIcon& icon) {
    const BaseUnits units = BaseUnitsOf(host->font());
    ControlMap controls;
    for (const DialogControl& c : form.controls) {
        // Creation order sets both the tab order and the stacking: a later control lies above an
        // earlier one where they overlap.
        QWidget* control = NewControl(c, icon, host);
        QRect window = DluToPixels(QRect(c.x, c.y, c.width, c.height), units);
        if ((c.exStyle & kExDlgModalFrame) != 0) {
            // The frame is the control's non-client area: the control keeps what is inside.
            auto* frame = new ModalFrame(host);
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            frame->setGeometry(window);
            // The frame is created after its control and would cover it; this puts it directly
            // below, still above the controls made earlier.
            frame->stackUnder(control);
            const int w = ModalFrame::kWidth;
            // The control gives up 3 pixels on each side: a window of 75 x 23 leaves it 69 x 17.
            window.adjust(w, w, -w, -w);
        }
        control->setGeometry(window);
        if (IsDecoration(c.kind)) control->setAttribute(Qt::WA_TransparentForMouseEvents);
        // If an identifier occurs twice, the map keeps the later control; the earlier one still
        // exists on the host.
        if (c.id != -1) controls[c.id] = control;
    }
    return controls;
}
