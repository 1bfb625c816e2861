// SPDX-License-Identifier: MIT
// The I/O panel: the form of template 101 and every operation of the bench
// utility, on the panel's model and the card library.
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
#include "panel_rules.h"
#include "panel_state.h"
#include "plain_radio.h"

class CTARVEX_48IO : public FormView {
    Q_OBJECT
  public:
    explicit CTARVEX_48IO(QWidget* parent);
    // Closes the cards (Ortex_close2).
    ~CTARVEX_48IO() override;

    void OnInitialUpdate() override;

    void OnCard(int32_t n);
    void OnConnector1();
    void OnConnector2();
    void OnOutputMode();
    void OnInputMode();
    void OnPort(Port port);
    void OnBitBox();
    void OnWrite();
    void OnRead();
    void OnLogDblClk();

    // A control by its identifier (the bit boxes are 1002 + i).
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
    PanelSelection m_sel;  // m_nCard, m_nConnector, m_bFirstConnector, m_nLastReg, m_nLastDirValue

  private:
    void BuildForm();
    void SetupButtons();
    void AppendLog(const std::string& line);
    void ShowLastLogLine();
    void ResetIoControls();
    void DisableIoControls();
    void SetBitBoxes(bool enabled, bool clear);
    void RestoreConnector(int32_t connector);
    void WritePort(bool fromBits);
    void ReadPort();
    Port CheckedPort() const;
    void Light(CCButton* button, bool lit);

    ControlMap controls_;
};
