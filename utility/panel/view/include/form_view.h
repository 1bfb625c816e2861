// SPDX-License-Identifier: MIT
// What the frame hosts in its client area: the form of template 101, at its size.
// The panel's form view fills it; on its own it is the empty form a shell without
// the panel shows.
#pragma once

#include <QWidget>

class FormView : public QWidget {
    Q_OBJECT
  public:
    explicit FormView(QWidget* parent = nullptr);

    // The framework's initial update: fits the frame to the form.
    virtual void OnInitialUpdate();

    // The frame fits shrink-only around the form, once, and once more on displays
    // taller than 766 pixels.
    void FitFrame();
    int fitCount() const { return fitCount_; }

  private:
    int fitCount_ = 0;
};
