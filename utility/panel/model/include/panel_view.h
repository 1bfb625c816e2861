// SPDX-License-Identifier: MIT
// What the panel's operations ask of the window that shows the form. Each view maps
// it onto its own controls, found by their identifiers (panel_controls.h). Texts are
// UTF-8.
#pragma once

#include <string>

class PanelView {
  public:
    // A control's state: enabled, checked (radios and check boxes), its text (the
    // value fields, the port group's title).
    virtual void SetEnabled(int id, bool enabled) = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual bool IsChecked(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual std::string Text(int id) const = 0;
    virtual void SetFocus(int id) = 0;

    // A selector's lamp, repainted.
    virtual void Light(int id, bool lit) = 0;

    // The message list: a line at the end, emptied, and its last line selected and
    // made the top visible one.
    virtual void AppendLog(const std::string& line) = 0;
    virtual void ClearLog() = 0;
    virtual void ShowLastLogLine() = 0;

    // A modal error box owned by the form; returns once it is answered.
    virtual void ShowErrorBox(const std::string& text, const std::string& caption) = 0;

    // The start-up's wait after opening the cards, which holds the window thread.
    virtual void WaitAfterOpen() = 0;

  protected:
    ~PanelView() = default;
};
