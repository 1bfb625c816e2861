// SPDX-License-Identifier: MIT
// Every text the I/O panel shows: the message-list lines, the port group's titles,
// the write field's start value and the no-card message box. Narrow ASCII.
#pragma once

#include <cstdint>
#include <string>

#include "panel_state.h"

namespace panel_text {

constexpr const char* kCompanyLine = "Veltrane Technologies CO. LTD.";
constexpr const char* kNoCardLine = "No TARVEX card found on system !";
constexpr const char* kCardFoundLine = "TARVEX Card found on the system.";
constexpr const char* kSelectedPort1Line = "Selected IO Port 1 ( J6 ).";
constexpr const char* kSelectedPort2Line = "Selected IO Port 2 ( J8 ).";

constexpr const char* kNoCardBoxText = "No TARVEX card found on system ! ";
constexpr const char* kNoCardBoxCaption = "Confirm TARVEX Card Exist";

constexpr const char* kPortGroupTitle1 = "Digital IO Port 1 ( J6 )";
constexpr const char* kPortGroupTitle2 = "Digital IO Port 2 ( J8 )";

constexpr const char* kWriteFieldStart = "00";

// "Selected card ID : 2"
std::string SelectedCardLine(int32_t cardId);

// "[ Port 1 ]- Set IO mode to output mode." (port 2 when the connector is 2)
std::string IoModeLine(int32_t connector, IoMode mode);

// "[ Port 2 ]-[ 2PB ] - output data  0x5A"
std::string OutputDataLine(const char* portLabel, uint8_t byte);

// "[ Port 1 ]-[ 1PC ] - input data  0x0F"
std::string InputDataLine(const char* portLabel, uint8_t byte);

}  // namespace panel_text
