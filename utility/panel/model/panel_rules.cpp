// SPDX-License-Identifier: MIT
#include "panel_rules.h"

#include <cstddef>
#include <cstdio>

#include "crt_numbers.h"
#include "ortex.h"
#include "tarvex_card.h"

// Holds the panel's calculations and its record keeping, without touching any control. The
// operations call the Record functions after a selection or transfer, and Restore later turns such
// a record back into radios to check. ChangeDirection is the exception that does both: it accesses
// the card and updates the records. Connectors must be 1 or 2 and cards 0 to 3, since they index
// the records unchecked.
int32_t PortRegister(int32_t connector, Port port) {
    return TarvexPortRegister(connector, static_cast<int>(port));
}

const char* PortLabel(int32_t connector, Port port) {
    static const char* const kLabels[2][3] = {
        {"[ Port 1 ]-[ 1PA ]", "[ Port 1 ]-[ 1PB ]", "[ Port 1 ]-[ 1PC ]"},
        {"[ Port 2 ]-[ 2PA ]", "[ Port 2 ]-[ 2PB ]", "[ Port 2 ]-[ 2PC ]"},
    };
    // Any connector other than 2 gets the port 1 labels. The strings are static, so the pointer
    // stays valid for the caller.
    return kLabels[connector == 2 ? 1 : 0][static_cast<int32_t>(port)];
}

int32_t ChangeDirection(PanelSelection& selection, IoMode mode) {
    // The register is read afresh each time because the new value is computed from its current
    // content, the connector and the mode, not from the recorded nDirValue.
    const int32_t v = Ortex_in2(selection.m_nCard, TARVEX_REG_DIRECTION);
    const auto w = static_cast<int32_t>(TarvexDirectionValue(
        static_cast<unsigned>(v), selection.m_nConnector, mode == IoMode::Input));
    Ortex_out2(selection.m_nCard, TARVEX_REG_DIRECTION, w);
    selection.m_nLastReg = TARVEX_REG_DIRECTION;
    // The value is kept twice: here for the view's latest command and below in the card's own
    // record, which survives a change of card.
    selection.m_nLastDirValue = w;
    CardState& card = g_cardState[selection.m_nCard];
    card.nDirValue = w;
    card.conn[selection.m_nConnector].nIoMode = static_cast<int32_t>(mode);
    return w;
}

uint8_t ByteFromBits(const std::array<bool, 8>& boxes) {
    uint8_t byte = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]) byte = static_cast<uint8_t>(byte | (1u << i));
    return byte;
}

std::array<bool, 8> BitsFromByte(uint8_t byte) {
    std::array<bool, 8> boxes{};
    // The inverse of ByteFromBits: 0x81 sets boxes 0 and 7 only.
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = ((byte >> i) & 1) != 0;
    return boxes;
}

uint8_t ByteFromText(std::u16string_view text) {
    // The cast drops everything above the low byte, so "1A5" becomes 0xA5 rather than an error.
    return static_cast<uint8_t>(Strtoul32Hex(text));
}

std::string ByteText(uint8_t byte) {
    // Two digits and the terminator need three characters, and a byte never takes more than two
    // digits: 10 gives "0A", 255 gives "FF".
    char text[4];
    std::snprintf(text, sizeof text, "%.2X", byte);
    return text;
}

RestoredRadios Restore(const CardState& card, int32_t connector) {
    RestoredRadios radios;
    // This check is needed because a cleared record is all zeros, which would otherwise read as
    // output mode on port A.
    if (!card.bPresent) return radios;
    const ConnectorState& c = card.conn[connector];
    if (c.nIoMode == static_cast<int32_t>(IoMode::Output)) radios.mode = IoMode::Output;
    if (c.nIoMode == static_cast<int32_t>(IoMode::Input)) radios.mode = IoMode::Input;
    // Registers run in threes per connector, so the remainder is the port: 4 % 3 = 1 is port B of
    // connector 2. Values outside 0 to 5 leave the port radios alone.
    if (c.nPortReg >= 0 && c.nPortReg <= 5) radios.port = static_cast<Port>(c.nPortReg % 3);
    return radios;
}

void RecordCard(PanelSelection& selection, int32_t card) {
    selection.m_nCard = card;
}

void RecordConnector(PanelSelection& selection, int32_t connector) {
    selection.m_nConnector = connector;
    // Only a connector 1 selection ends the first-time state; selecting connector 2 leaves it as
    // it is.
    if (connector == 1) selection.m_bFirstConnector = false;
    g_cardState[selection.m_nCard].nConnector = connector;
}

void RecordPort(PanelSelection& selection, Port port) {
    const int32_t reg = PortRegister(selection.m_nConnector, port);
    selection.m_nLastReg = reg;
    CardState& card = g_cardState[selection.m_nCard];
    // The card remembers its latest port overall, while the connector entry below keeps one port
    // for each connector, which is what Restore reads.
    card.nLastPortReg = reg;
    card.conn[selection.m_nConnector].nPortReg = reg;
}

void RecordWritten(const PanelSelection& selection, Port port, uint8_t byte) {
    g_cardState[selection.m_nCard]
        .conn[selection.m_nConnector]
        .nWritten[static_cast<int32_t>(port)] = byte;
}

void RecordRead(const PanelSelection& selection, Port port, uint8_t byte) {
    g_cardState[selection.m_nCard].conn[selection.m_nConnector].nRead[static_cast<int32_t>(port)] =
        byte;
}
