// SPDX-License-Identifier: MIT
// The I/O panel's operations: what each command of the form does to the cards, to
// the panel's records and to the form's controls, through the view that shows them.
// Every view forwards its controls' events here.
#pragma once

#include <cstdint>

#include "panel_rules.h"
#include "panel_state.h"
#include "panel_view.h"

class PanelOperations {
  public:
    explicit PanelOperations(PanelView& view);

    const PanelSelection& selection() const { return selection_; }

    // The start-up, at each initial update of the view, after the view has styled
    // its selectors: opens the cards and selects the highest present one.
    void StartUp();
    void OnCard(int32_t slot);
    void OnConnector1();
    void OnConnector2();
    void OnOutputMode();
    void OnInputMode();
    void OnPort(Port port);
    // A bit box was clicked; it has toggled itself already.
    void OnBitBox();
    void OnWrite();
    void OnRead();
    void OnLogDblClk();
    // The view's window goes: closes the cards.
    void OnDestroy();

  private:
    void SelectConnector(int32_t connector);
    void RestoreConnector(int32_t connector);
    void ChangeMode(IoMode mode);
    void ResetIoControls();
    void DisableIoControls();
    void WritePort(bool fromBits);
    void ReadPort();
    Port CheckedPort() const;

    PanelView& view_;
    PanelSelection selection_;
};
