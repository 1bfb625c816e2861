// SPDX-License-Identifier: MIT
// The panel's rules: registers of the ports, the direction change of a connector,
// the card ID, the bit boxes, the write field and the restore of a connector's
// selection. Card access goes through the library's multi-card operations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "panel_state.h"

// Register 3 * (connector - 1) + port position.
int32_t PortRegister(int32_t connector, Port port);

// "[ Port 1 ]-[ 1PA ]" and so on, as the message list names the port.
const char* PortLabel(int32_t connector, Port port);

// Reads register 6 of the selected card, writes the new value for the selected
// connector and records it; returns the value written.
int32_t ChangeDirection(PanelSelection& selection, IoMode mode);

// Box i of the array is bit box IDC_BIT0 + i, bit i.
uint8_t ByteFromBits(const std::array<bool, 8>& boxes);
std::array<bool, 8> BitsFromByte(uint8_t byte);

// The write field's text as wcstoul reads it in base 16 on the 32-bit target; the
// byte is its low 8 bits.
uint8_t ByteFromText(std::u16string_view text);

// Two upper-case hexadecimal digits ("%.2X").
std::string ByteText(uint8_t byte);

// What a connector selection shows: the IO mode and port radios to check, each
// absent where the radios stay as they are. Nothing for a card that is not present.
struct RestoredRadios {
    std::optional<IoMode> mode;
    std::optional<Port> port;
};
RestoredRadios Restore(const CardState& card, int32_t connector);

// The records after each command.
void RecordCard(PanelSelection& selection, int32_t card);
void RecordConnector(PanelSelection& selection, int32_t connector);
void RecordPort(PanelSelection& selection, Port port);
void RecordWritten(const PanelSelection& selection, Port port, uint8_t byte);
void RecordRead(const PanelSelection& selection, Port port, uint8_t byte);
