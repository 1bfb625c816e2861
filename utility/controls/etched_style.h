// SPDX-License-Identifier: MIT
// How Windows draws its etched controls, for the forms builder: an etched edge (a
// shadow line with a highlight line inside and below it, EDGE_ETCHED) for etched
// lines and frames, and group boxes as an etched frame whose top line runs through
// the middle of the title, interrupted by it.
#pragma once

#include <QProxyStyle>

class EtchedStyle : public QProxyStyle {
  public:
    // The one style the forms builder gives etched controls; it lives as long as the
    // application.
    static EtchedStyle* Instance();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
};
