// SPDX-License-Identifier: MIT
#include "panel_texts.h"

#include <cstdio>

namespace panel_text {

// Builds the message-list lines that depend on a card, connector, mode or byte. The two data lines
// share one formatter, so their layout stays the same.
std::string SelectedCardLine(int32_t cardId) {
    return "Selected card ID : " + std::to_string(cardId);
}

std::string IoModeLine(int32_t connector, IoMode mode) {
    // Starts from a std::string because two plain literals can't be joined with +. Any connector
    // other than 2 is named as port 1.
    return std::string("[ Port ") + (connector == 2 ? "2" : "1") + " ]- Set IO mode to " +
           (mode == IoMode::Output ? "output" : "input") + " mode.";
}

namespace {

// With "[ Port 1 ]-[ 1PC ]", "input" and 15 it gives "[ Port 1 ]-[ 1PC ] - input data  0x0F".
std::string DataLine(const char* portLabel, const char* what, uint8_t byte) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%.2X", byte);
    return std::string(portLabel) + " - " + what + " data  " + text;
}

}  // namespace

std::string OutputDataLine(const char* portLabel, uint8_t byte) {
    return DataLine(portLabel, "output", byte);
}

std::string InputDataLine(const char* portLabel, uint8_t byte) {
    return DataLine(portLabel, "input", byte);
}

}  // namespace panel_text
