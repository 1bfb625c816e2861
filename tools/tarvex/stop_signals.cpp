// SPDX-License-Identifier: MIT
#include "stop_signals.h"

#include <signal.h>

#include <atomic>

namespace tarvex {
namespace {

std::atomic<bool> s_stopAsked{false};

void OnStopSignal(int) {
    s_stopAsked = true;
}

}  // namespace

void StopOn(std::initializer_list<int> signals) {
    for (const int s : signals) signal(s, OnStopSignal);
}

bool StopAsked() {
    return s_stopAsked;
}

}  // namespace tarvex
