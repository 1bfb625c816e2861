// SPDX-License-Identifier: MIT
#include "panel_state.h"

// Owns the records of the four card slots, shared by the rules and the operations. A start-up
// clears them first and then fills in the present cards.
CardState g_cardState[4] = {};

void ClearCardStates() {
    for (CardState& card : g_cardState) card = CardState{};
}

void InitPresentCards(const int32_t valid[4], PanelSelection& selection) {
    for (int32_t n = 0; n < 4; ++n) {
        if (valid[n] != 1) continue;
        // Overwritten by each present slot in rising order, so the highest wins: {1, 0, 1, 0}
        // selects card 2.
        selection.m_nCard = n;
        CardState& card = g_cardState[n];
        card.nCardId = n;
        card.bPresent = true;
        card.conn[1].nIoMode = static_cast<int32_t>(IoMode::Output);
        card.conn[1].nPortReg = 0;
        // Connector 2 starts as input on register 3, its port A. This is only recorded here; the
        // card gets the direction when the connector is selected.
        card.conn[2].nIoMode = static_cast<int32_t>(IoMode::Input);
        card.conn[2].nPortReg = 3;
        card.nConnector = 1;
    }
}
