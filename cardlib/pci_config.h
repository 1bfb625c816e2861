// SPDX-License-Identifier: MIT
// Configuration reads of one width on bus number and devfn. Each sets the result to
// all ones of its width first; 0 = read, 1 = failed (the result keeps all ones).
#pragma once

#include <cstdint>
#include <string>

int CfgReadDword(uint8_t bus, uint8_t devfn, uint8_t offset, uint32_t* result);
int CfgReadWord(uint8_t bus, uint8_t devfn, uint8_t offset, uint16_t* result);
int CfgReadByte(uint8_t bus, uint8_t devfn, uint8_t offset, uint8_t* result);

// Why the reads failed since ForgetReadFailures, in the driver layer's words: the
// first failure that is not a missing function (which the scan meets at every
// empty slot), else the first of all; "" when none failed.
void ForgetReadFailures();
const std::string& ReadFailure();
