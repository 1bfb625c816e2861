// SPDX-License-Identifier: MIT
// What the I/O panel remembers of each card slot between selections, and the
// selections the form view holds.
#pragma once

#include <cstdint>

// IO mode of a connector; the three ports of a connector share it.
enum class IoMode : int32_t { Output = 0, Input = 1 };

// Port position on a connector.
enum class Port : int32_t { A = 0, B = 1, C = 2 };

struct ConnectorState {
    int32_t nIoMode;      // IoMode last set on this connector
    int32_t nPortReg;     // register of the port last selected here: 0-2 on J6, 3-5 on J8
    int32_t nWritten[3];  // last byte written to port A, B, C
    int32_t nRead[3];     // last byte read from port A, B, C
};

struct CardState {
    int32_t nCardId;
    bool bPresent;
    int32_t nDirValue;       // last value the panel wrote to register 6
    ConnectorState conn[3];  // [1] J6, [2] J8; [0] is never used
    int32_t nConnector;      // connector last selected, 1 or 2
    int32_t nLastPortReg;    // register of the port last selected, 0-5
};

// By card slot, which is the card ID. Cleared to zero by every start-up.
extern CardState g_cardState[4];

// The view's selections.
struct PanelSelection {
    int32_t m_nCard = 0;
    int32_t m_nConnector = 1;
    bool m_bFirstConnector = true;  // the first connector-1 selection keeps the list
    int32_t m_nLastReg = 0;         // register of the last port or direction command
    int32_t m_nLastDirValue = 0;    // last value written to register 6
};

void ClearCardStates();

// Start-up: every slot the library reports valid (1) becomes a present card, and the
// highest of them is selected.
void InitPresentCards(const int32_t valid[4], PanelSelection& selection);
