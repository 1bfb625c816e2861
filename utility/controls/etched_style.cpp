// SPDX-License-Identifier: MIT
#include "etched_style.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <algorithm>

namespace {

// The title starts this many pixels in from the group box's left edge.
constexpr int kTitleInset = 7;

// EDGE_ETCHED: the shadow colour on the outer top and left and the inner bottom and
// right, the highlight on the rest.
void DrawEtchedEdge(QPainter* painter, const QRect& rect, const QPalette& palette) {
    qDrawShadeRect(painter, rect, palette, true, 1, 0);
}

}  // namespace

EtchedStyle* EtchedStyle::Instance() {
    static QPointer<EtchedStyle> style;
    if (style.isNull()) {
        style = new EtchedStyle;
        style->setParent(qApp);
    }
    return style;
}

void EtchedStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element == CE_ShapedFrame && frame != nullptr &&
        (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::Box)) {
        // An etched line is an etched frame of its template's size, as on Windows: its
        // rectangle's edges show.
        DrawEtchedEdge(painter, option->rect, option->palette);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void EtchedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    DrawEtchedEdge(painter, subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget),
                   box->palette);
    if (box->text.isEmpty()) return;
    const QRect title = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    // The title's background, a pixel wider on each side, cuts the line.
    painter->fillRect(title.adjusted(-1, 0, 1, 1), box->palette.window());
    proxy()->drawItemText(painter, title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          box->palette, (box->state & State_Enabled) != 0, box->text,
                          QPalette::WindowText);
}

QRect EtchedStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl sub, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect& r = box->rect;
    const int textHeight = box->fontMetrics.height();
    // The frame's top line runs through the middle of the title's first line.
    const QRect frame = r.adjusted(0, textHeight / 2 - 1, 0, 0);
    switch (sub) {
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxLabel: {
            const int width = std::min(box->fontMetrics.horizontalAdvance(box->text),
                                       r.width() - 2 * kTitleInset);
            return {r.left() + kTitleInset, r.top() - 1, std::max(width, 0), textHeight};
        }
        case SC_GroupBoxContents:
            return frame.adjusted(2, 2, -2, -2);
        default:
            return {};
    }
}
