// SPDX-License-Identifier: MIT
#include "utility_resources.h"

namespace res {

const DialogTemplateData& AboutBoxData() {
    static const DialogTemplateData kAbout = {
        IDD_ABOUTBOX,
        "About TARVEXU",
        171,
        93,
        {
            {-1, ControlKind::Icon, "", 14, 14, 21, 20},
            {-1, ControlKind::Text, "TARVEXU , Version 1.1", 42, 14, 114, 8},
            {-1, ControlKind::EtchedLine, "", 1, 39, 169, 3},
            {-1, ControlKind::Text, "PCI Express Digital I/O Card Utility", 40, 45, 114, 8},
        },
    };
    return kAbout;
}

}  // namespace res
