// SPDX-License-Identifier: MIT
// What the card commands share: opening the cards for one command and saying why a
// card is missing, and parsing card IDs, ports and connectors.
#pragma once

#include <cstdint>
#include <string>

namespace tarvex {

bool EqualsIgnoringCase(const char* a, const char* b);

// Opens every card for the life of one command, and closes them again.
class Cards {
  public:
    Cards();
    ~Cards();
    Cards(const Cards&) = delete;
    Cards& operator=(const Cards&) = delete;

    bool opened() const { return opened_; }
    bool Has(int32_t id) const { return valid_[id] == 1; }
    // Names on standard error each TARVEX function that the scan found but no slot
    // holds, with the reason; true when there was any.
    bool ExplainMissing() const;
    std::string PresentIds() const;

  private:
    bool opened_;
    int32_t valid_[4] = {};
};

// The cards opened, and card `id` among them (none: -1), or the reasons why not.
bool Require(const Cards& cards, int32_t id);

// The CARD and CONNECTOR operands of `command`: the card ID (0-3) or the connector
// (1 or 2, or J6 and J8), numbers as ParseNumber reads them, or -1 after a usage
// error that says what was expected.
int32_t CardOperand(const char* command, const char* text);
int ConnectorOperand(const char* command, const char* text);

bool ParsePort(const char* text, int32_t& reg);

}  // namespace tarvex
