// SPDX-License-Identifier: MIT
#include "resources.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace res {

QString String(int id) {
    const std::string_view text = StringText(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
