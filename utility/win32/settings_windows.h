// SPDX-License-Identifier: MIT
// The per-user settings under HKEY_CURRENT_USER\Software\Veltrane\TARVEX_48IO, and
// the single-instance check by the window class name they hold.
#pragma once

#include <string>
#include <vector>

// "Settings" / "Class Name"; "default string" when absent.
std::wstring ReadClassName();
// Stores the frame's class name after a successful start; false when the key cannot
// be written.
bool WriteClassName(const std::wstring& className);

// "Settings" / "Start-up Wait": the milliseconds the start-up waits after opening the
// cards, 2500 unless a number there says otherwise (none below 0). The program never
// writes it.
unsigned long ReadStartUpWait();

// The recent-file list, "Recent File List" / "File1" to "File4", newest first.
std::vector<std::wstring> ReadRecentFiles();
// Puts `path` first in the list, which keeps four.
void AddToRecentFiles(const std::wstring& path);

// Brings the top-level window of class `className`, if any, to the front (restored
// when minimised, its active pop-up first) and says whether there was one.
bool BringForward(const std::wstring& className);
