// SPDX-License-Identifier: MIT
// The registry pass run by both opens: matches the device records with the
// devices the system enumerated and copies its data into them.
#pragma once

#include <cstddef>
#include <string_view>

#include "device_records.h"

// The NT pass on every record for OS kinds 3 and 4, else the Windows 9x pass once.
void AnnotateFromRegistry();

void AnnotateNt(DeviceRecord& r);
void AnnotateWin9x();
void ReadWin9xDeviceKey(DeviceRecord& r);

// The braced 38-character GUID text into r.classGuid; nothing is checked.
void ParseClassGuid(DeviceRecord& r, std::u16string_view text);

// UTF-16 text into a narrow field: characters outside ASCII become '?', and the text
// is cut to size - 1 characters and always terminated.
void CopyNarrow(char* field, size_t size, std::u16string_view text);
