// SPDX-License-Identifier: MIT
#include "list_box.h"

// Lets QListWidget handle the double click before emitting the signal without arguments.
void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
