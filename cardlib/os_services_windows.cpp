// SPDX-License-Identifier: MIT
// The registry and the OS version on Windows: Windows' own, read-only. The machine
// that the driver layer serves plays no part here.
#include <windows.h>

#include "os_services.h"

// Text pointers are reinterpreted between char16_t and wchar_t below, which needs units of equal
// size.
static_assert(sizeof(OSVERSIONINFOW) == sizeof(OsVersionInfo) &&
              sizeof(wchar_t) == sizeof(char16_t));

namespace {

// Undoes the conversion OsRegOpenKey makes when it stores an HKEY as an OsRegKey; the handle is
// never dereferenced here.
HKEY Key(OsRegKey key) {
    return static_cast<HKEY>(const_cast<void*>(key));
}

wchar_t* Wide(char16_t* text) {
    return reinterpret_cast<wchar_t*>(text);
}

}  // namespace

bool OsGetVersion(OsVersionInfo& info) {
    if (info.dwOSVersionInfoSize != sizeof(OsVersionInfo)) return false;
    OSVERSIONINFOW version{};
    // GetVersionExW tells the record's layout by this size and fails when it is not set.
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExW(&version) == 0) return false;
    info.dwMajorVersion = version.dwMajorVersion;
    info.dwMinorVersion = version.dwMinorVersion;
    info.dwBuildNumber = version.dwBuildNumber;
    info.dwPlatformId = version.dwPlatformId;
    static_assert(sizeof info.szCSDVersion == sizeof version.szCSDVersion);
    // Copies all 128 units, terminating zero included; the assertion above keeps the bound right
    // for both arrays.
    for (size_t i = 0; i < 128; ++i) info.szCSDVersion[i] = version.szCSDVersion[i];
    return true;
}

bool OsRegOpenKey(uint32_t root, const char16_t* path, uint32_t access, OsRegKey& key) {
    if (access != kKeyRead) return false;
    // The shared root constants are translated to Windows' predefined handles; any other root
    // becomes null and is refused before Windows is asked.
    HKEY rootKey = root == kHkeyLocalMachine ? HKEY_LOCAL_MACHINE
                   : root == kHkeyDynData    ? HKEY_DYN_DATA
                                             : nullptr;
    HKEY opened = nullptr;
    if (rootKey == nullptr || RegOpenKeyExW(rootKey, reinterpret_cast<const wchar_t*>(path), 0,
                                            KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    key = opened;
    return true;
}

bool OsRegEnumKey(OsRegKey key, uint32_t index, char16_t* name, uint32_t capacity) {
    // Goes in as the room including the terminating zero and comes back as the length without it,
    // which is dropped because the name is terminated.
    DWORD length = capacity;
    return RegEnumKeyExW(Key(key), index, Wide(name), &length, nullptr, nullptr, nullptr,
                         nullptr) == ERROR_SUCCESS;
}

bool OsRegQueryValueCount(OsRegKey key, uint32_t& count) {
    DWORD values = 0;
    // Windows accepts null for each figure not wanted; count is written only on success.
    if (RegQueryInfoKeyW(Key(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    count = values;
    return true;
}

bool OsRegEnumValue(OsRegKey key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                    uint32_t& type, uint8_t* data, uint32_t& dataSize) {
    DWORD nameLength = nameCapacity;
    DWORD valueType = 0;
    // Windows overwrites the size even when the data does not fit. With room for 520 bytes, a
    // value of 600 fails, and the caller's dataSize still says 520.
    DWORD size = dataSize;
    if (RegEnumValueW(Key(key), index, Wide(name), &nameLength, nullptr, &valueType, data, &size) !=
        ERROR_SUCCESS)
        return false;
    type = valueType;
    dataSize = size;
    return true;
}

// Each key that OsRegOpenKey opened holds a Windows handle until it is passed here.
void OsRegCloseKey(OsRegKey key) {
    RegCloseKey(Key(key));
}
