// SPDX-License-Identifier: MIT
// Under Wine, a Windows program's way to the paths of the Unix system it runs on:
// Wine's kernel32 converts between its Windows paths (drive Z: is the Unix root) and
// Unix ones. Windows itself has no such system, and nothing converts there. For
// Windows builds only.
#pragma once

#include <string>

namespace tarvexfile {

// The Unix path of a Windows path, or of an NT path such as \??\Z:\home\ann; false
// on Windows itself, or when Wine cannot convert it.
bool UnixPathUnderWine(const std::wstring& windowsPath, std::string& unixPath);

// The Windows path of a Unix path; "" on Windows itself, or when Wine cannot convert it.
std::wstring WindowsPathUnderWine(const std::string& unixPath);

}  // namespace tarvexfile
