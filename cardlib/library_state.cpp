// SPDX-License-Identifier: MIT
#include "library_state.h"

namespace ortex {
namespace {

// Each bus from `first` on along its siblings, with the buses below it.
void FreeBuses(BusRecord* first) {
    while (first != nullptr) {
        BusRecord* next = first->nextSibling;
        FreeBuses(first->firstChild);
        delete first;
        first = next;
    }
}

}  // namespace

LibraryState::~LibraryState() {
    for (DeviceRecord* d = deviceList.head; d != nullptr;) {
        DeviceRecord* next = d->next;
        delete d;
        d = next;
    }
    FreeBuses(rootBus.firstChild);
    FreeBuses(rootBus.nextSibling);
}

LibraryState g_state;

}  // namespace ortex
