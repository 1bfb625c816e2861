// SPDX-License-Identifier: MIT
// The I/O panel on Qt: the form of template 101, whose controls forward their events
// to the panel's operations and show what the operations set.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstddef>
#include <string>

#include "cc_button.h"
#include "cc_button_style.h"
#include "form_builder.h"
#include "form_view.h"
#include "list_box.h"
#include "panel_operations.h"
#include "panel_state.h"
#include "panel_view.h"
#include "plain_radio.h"

class CTARVEX_48IO : public FormView, private PanelView {
    Q_OBJECT
    PanelOperations ops_{*this};  // before m_sel, which refers to it

  public:
    explicit CTARVEX_48IO(QWidget* parent);
    // Closes the cards.
    ~CTARVEX_48IO() override;

    void OnInitialUpdate() override;

    // A control by its identifier (the bit boxes are IDC_BIT0 + i).
    QWidget* Control(int id) const;
    // Bit box `bit` (D0 to D7).
    QCheckBox* BitBox(std::size_t bit) const;

    CCButton* m_btnCard[4] = {};
    PlainRadio* m_rdoOutput = nullptr;
    PlainRadio* m_rdoInput = nullptr;
    CCButtonStyle m_style;
    PlainRadio* m_rdoPortA = nullptr;
    PlainRadio* m_rdoPortB = nullptr;
    PlainRadio* m_rdoPortC = nullptr;
    QLineEdit* m_editRead = nullptr;
    QLineEdit* m_editWrite = nullptr;
    QPushButton* m_btnRead = nullptr;
    QPushButton* m_btnWrite = nullptr;
    ListBox* m_listLog = nullptr;
    CCButton* m_btnConn1 = nullptr;
    CCButton* m_btnConn2 = nullptr;
    QGroupBox* m_grpPort = nullptr;
    // m_nCard, m_nConnector, m_bFirstConnector, m_nLastReg, m_nLastDirValue
    const PanelSelection& m_sel = ops_.selection();

  private:
    void BuildForm();
    void SetupButtons();

    void SetEnabled(int id, bool enabled) override;
    void SetChecked(int id, bool checked) override;
    bool IsChecked(int id) const override;
    void SetText(int id, const std::string& text) override;
    std::string Text(int id) const override;
    void SetFocus(int id) override;
    void Light(int id, bool lit) override;
    void AppendLog(const std::string& line) override;
    void ClearLog() override;
    void ShowLastLogLine() override;
    void ShowErrorBox(const std::string& text, const std::string& caption) override;
    void WaitAfterOpen() override;

    ControlMap controls_;
};
