// SPDX-License-Identifier: MIT
#include "key_swallower.h"

#include <QKeyEvent>
#include <QWidget>

#include "resources.h"

KeySwallower::KeySwallower(QWidget* frame, QObject* parent) : QObject(parent), frame_(frame) {}

bool KeySwallower::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != frame_) return false;
    const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const res::Accelerator& a : res::Accelerators()) {
        const bool document = a.command == res::ID_FILE_NEW || a.command == res::ID_FILE_OPEN ||
                              a.command == res::ID_FILE_SAVE;
        if (!document && res::Keys(a) == keys) {
            event->accept();
            return true;
        }
    }
    return false;
}
