// SPDX-License-Identifier: MIT
#include "resources.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "app_icon.h"

namespace res {

QString String(int id) {
    const std::string_view text = StringText(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The position of each field counts, since callers pick them by index, and split keeps the empty
// ones: field 0 is "TARVEXU V1.1", field 1 is empty and field 2 is "TARVEX_48IO". Dropping an
// empty line from the string would shift all later fields.
QStringList TemplateFields() {
    return String(IDR_MAINFRAME).split(u'\n');
}

QKeySequence Keys(const Accelerator& accelerator) {
    Qt::Key key = Qt::Key_unknown;
    switch (accelerator.key) {
        case vk::kBack:
            key = Qt::Key_Backspace;
            break;
        case vk::kInsert:
            key = Qt::Key_Insert;
            break;
        case vk::kDelete:
            key = Qt::Key_Delete;
            break;
        case vk::kF6:
            key = Qt::Key_F6;
            break;
        default:
            key = static_cast<Qt::Key>(accelerator.key);  // a letter: Qt's code is its character
    }
    Qt::KeyboardModifiers modifiers;
    if ((accelerator.modifiers & kShift) != 0) modifiers |= Qt::ShiftModifier;
    if ((accelerator.modifiers & kControl) != 0) modifiers |= Qt::ControlModifier;
    if ((accelerator.modifiers & kAlt) != 0) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, key));
}

const DialogTemplate& AboutBoxTemplate() {
    static const DialogTemplate kAbout = QtTemplate(AboutBoxData());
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
