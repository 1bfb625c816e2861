// SPDX-License-Identifier: MIT
#include "form_view.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "form_builder.h"
#include "panel_form.h"

// Gives the form its template's size and shrinks the surrounding main window to suit. The fit runs
// from OnInitialUpdate, once the form sits in its window.
FormView::FormView(QWidget* parent) : QWidget(parent) {
    SizeToTemplate(this, PanelFormTemplate());
}

void FormView::OnInitialUpdate() {
    FitFrame();
}

void FormView::FitFrame() {
    auto* frame = qobject_cast<QMainWindow*>(window());
    // Without a QMainWindow as the top-level window there is nothing to fit, and the count stays
    // unchanged.
    if (frame == nullptr) return;
    const auto shrinkToFit = [this, frame] {
        ++fitCount_;
        const QSize fitted = frame->sizeHint();
        const QSize now = frame->size();
        // Each dimension is limited separately and never grows: 800 x 600 with a hint of 640 x 700
        // becomes 640 x 600.
        frame->resize(std::min(now.width(), fitted.width()),
                      std::min(now.height(), fitted.height()));
    };
    shrinkToFit();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && screen->size().height() > 766) shrinkToFit();
}
