// SPDX-License-Identifier: MIT
// The utility's resources in Qt's types: the plain data of utility_resources.h
// converted at this edge, and the application icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include "dialog_template.h"
#include "utility_resources.h"

namespace res {

// The string table; an empty string for an id it does not hold.
QString String(int id);

// The seven fields of the document template string (128).
QStringList TemplateFields();

// The keys of an accelerator.
QKeySequence Keys(const Accelerator& accelerator);

const DialogTemplate& AboutBoxTemplate();  // 100

// The application icon (icon group 128): 32 x 32 and 16 x 16, 16 colours.
QIcon AppIcon();

// The application icon painted at `size` x `size` pixels.
QImage AppIconImage(int size);

}  // namespace res
