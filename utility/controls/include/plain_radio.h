// SPDX-License-Identifier: MIT
// A radio button that only code checks: a click reports itself and leaves the check
// as it is.
#pragma once

#include <QRadioButton>

class PlainRadio : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};
