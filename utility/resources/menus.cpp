// SPDX-License-Identifier: MIT
#include "utility_resources.h"

namespace res {

const std::vector<MenuItem>& MainMenu() {
    static const std::vector<MenuItem> kMenu = {
        {"&File", 0, {{"&Open", ID_MENU_OPEN, {}}, {"", 0, {}}, {"&Exit", ID_MENU_EXIT, {}}}},
        {"&Driver", 0, {}},
        {"&Option", 0, {}},
        {"&Help", 0, {{"&About  TARVXU", ID_MENU_ABOUT, {}}}},
    };
    return kMenu;
}

const std::vector<Accelerator>& Accelerators() {
    static const std::vector<Accelerator> kAccelerators = {
        {'N', kControl, ID_FILE_NEW},         {'O', kControl, ID_FILE_OPEN},
        {'S', kControl, ID_FILE_SAVE},        {'Z', kControl, ID_EDIT_UNDO},
        {'X', kControl, ID_EDIT_CUT},         {'C', kControl, ID_EDIT_COPY},
        {'V', kControl, ID_EDIT_PASTE},       {vk::kBack, kAlt, ID_EDIT_UNDO},
        {vk::kDelete, kShift, ID_EDIT_CUT},   {vk::kInsert, kControl, ID_EDIT_COPY},
        {vk::kInsert, kShift, ID_EDIT_PASTE}, {vk::kF6, 0, ID_NEXT_PANE},
        {vk::kF6, kShift, ID_PREV_PANE},
    };
    return kAccelerators;
}

}  // namespace res
