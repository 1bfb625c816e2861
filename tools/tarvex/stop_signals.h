// SPDX-License-Identifier: MIT
// Commands that run until Ctrl+C end through a flag that they poll, so that what
// they write is complete when they end.
#pragma once

#include <initializer_list>

namespace tarvex {

// From now on each of `signals` asks the command to stop.
void StopOn(std::initializer_list<int> signals);
// Whether one of them has come.
bool StopAsked();

}  // namespace tarvex
