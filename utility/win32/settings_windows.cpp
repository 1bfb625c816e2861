// SPDX-License-Identifier: MIT
#include "settings_windows.h"

#include <windows.h>

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Veltrane\\TARVEX_48IO\\Settings";
constexpr wchar_t kClassName[] = L"Class Name";

}  // namespace

std::wstring ReadClassName() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"default string";
    wchar_t value[256] = {};
    DWORD type = 0, size = sizeof value - sizeof(wchar_t);
    const LONG read =
        RegQueryValueExW(key, kClassName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ) return L"default string";
    return value;
}

bool WriteClassName(const std::wstring& className) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG written =
        RegSetValueExW(key, kClassName, 0, REG_SZ, reinterpret_cast<const BYTE*>(className.c_str()),
                       static_cast<DWORD>((className.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

bool BringForward(const std::wstring& className) {
    HWND window = FindWindowW(className.c_str(), nullptr);
    if (window == nullptr) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(GetLastActivePopup(window));
    return true;
}
