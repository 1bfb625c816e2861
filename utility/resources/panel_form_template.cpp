// SPDX-License-Identifier: MIT
#include "utility_resources.h"

namespace res {

// The form's controls in template order, which is also their tab and drawing order.
const DialogTemplateData& PanelFormData() {
    using K = ControlKind;
    static const DialogTemplateData kForm = {
        IDD_PANEL_FORM,
        "",
        265,
        275,
        {
            {-1, K::GroupBox, "Select TARVEX Card ID", 10, 9, 146, 35},
            {1022, K::GroupBox, "Digital IO Port 1 ( J6 )", 10, 55, 243, 135},
            {1000, K::Radio, "Output", 25, 102, 36, 11},
            {1001, K::Radio, "Input", 25, 140, 33, 11},
            {1009, K::CheckBox, "", 129, 90, 12, 11},
            {1008, K::CheckBox, "", 143, 90, 12, 11},
            {1007, K::CheckBox, "", 157, 90, 12, 11},
            {1006, K::CheckBox, "", 171, 90, 12, 11},
            {1005, K::CheckBox, "", 185, 90, 12, 11},
            {1004, K::CheckBox, "", 199, 90, 12, 11},
            {1002, K::CheckBox, "", 227, 90, 12, 11},
            {1003, K::CheckBox, "", 213, 90, 12, 11},
            {-1, K::CentredText, "D7", 128, 79, 11, 10},
            {-1, K::CentredText, "D0", 227, 79, 11, 10},
            {-1, K::RightText, "INPUT :", 136, 121, 25, 12},
            {-1, K::RightText, "OUTPUT :", 124, 160, 37, 12},
            {1010, K::Edit, "", 163, 161, 27, 12},
            {1014, K::Edit, "", 163, 122, 27, 12},
            {1015, K::PushButton, "Read", 201, 119, 35, 17},
            {1011, K::Radio, "Port A", 74, 102, 36, 11},
            {1012, K::Radio, "Port B", 74, 121, 36, 11},
            {1013, K::Radio, "Port C", 74, 140, 36, 11},
            {1016, K::PushButton, "Write", 201, 158, 35, 17},
            {-1, K::EtchedFrame, "", 3, 3, 257, 47, kExDlgModalFrame},
            {-1, K::GroupBox, "IO Mode", 18, 69, 46, 113},
            {-1, K::GroupBox, "IO Port", 68, 69, 46, 113},
            {-1, K::GroupBox, "Write bit", 118, 69, 128, 36},
            {-1, K::GroupBox, "Read Byte ( Hex )", 118, 108, 128, 35},
            {-1, K::GroupBox, "Write Byte ( Hex )", 118, 147, 128, 35},
            {-1, K::EtchedFrame, "", 3, 48, 257, 149, kExDlgModalFrame},
            {1034, K::LampButton, "0", 43, 21, 17, 19},
            {1035, K::LampButton, "1", 64, 21, 17, 19},
            {1036, K::LampButton, "2", 87, 21, 17, 19},
            {1037, K::LampButton, "3", 110, 21, 17, 19},
            {1021, K::ListBox, "", 14, 214, 235, 45},
            {-1, K::EtchedFrame, "", 3, 195, 257, 75, kExDlgModalFrame},
            {-1, K::GroupBox, "Message box  ( double click to  clean )", 10, 202, 243, 62},
            {-1, K::GroupBox, "Select IO Port ", 161, 9, 92, 35},
            {1038, K::LampButton, "1", 200, 21, 17, 19},
            {1039, K::LampButton, "2", 223, 21, 17, 19},
        },
    };
    return kForm;
}

}  // namespace res
