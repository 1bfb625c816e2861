// SPDX-License-Identifier: MIT
#include "settings_windows.h"

#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Veltrane\\TARVEX_48IO\\Settings";
constexpr wchar_t kRecentKey[] = L"Software\\Veltrane\\TARVEX_48IO\\Recent File List";
constexpr wchar_t kClassName[] = L"Class Name";
constexpr int kRecentFiles = 4;

// A string value of `key`, or nothing.
bool ReadString(HKEY key, const wchar_t* name, std::wstring& value) {
    wchar_t text[MAX_PATH + 1] = {};
    DWORD type = 0, size = sizeof text - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    value = text;
    return true;
}

bool WriteString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

HKEY CreateKey(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

std::wstring RecentName(int i) {
    return L"File" + std::to_wstring(i);
}

}  // namespace

std::wstring ReadClassName() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"default string";
    std::wstring value;
    const bool read = ReadString(key, kClassName, value);
    RegCloseKey(key);
    return read ? value : L"default string";
}

bool WriteClassName(const std::wstring& className) {
    HKEY key = CreateKey(kSettingsKey);
    if (key == nullptr) return false;
    const bool written = WriteString(key, kClassName, className);
    RegCloseKey(key);
    return written;
}

unsigned long ReadStartUpWait() {
    constexpr unsigned long kStartUpWaitMs = 2500;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return kStartUpWaitMs;
    DWORD type = 0, value = 0, size = sizeof value;
    std::wstring text;
    unsigned long wait = kStartUpWaitMs;
    if (RegQueryValueExW(key, L"Start-up Wait", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
        wait = static_cast<long>(value) < 0 ? 0 : value;
    } else if (ReadString(key, L"Start-up Wait", text)) {
        wchar_t* end = nullptr;
        const long number = std::wcstol(text.c_str(), &end, 10);
        if (end != text.c_str() && *end == L'\0')
            wait = number < 0 ? 0 : static_cast<unsigned long>(number);
    }
    RegCloseKey(key);
    return wait;
}

std::vector<std::wstring> ReadRecentFiles() {
    std::vector<std::wstring> files;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecentKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        std::wstring file;
        if (ReadString(key, RecentName(i).c_str(), file) && !file.empty()) files.push_back(file);
    }
    RegCloseKey(key);
    return files;
}

void AddToRecentFiles(const std::wstring& path) {
    std::vector<std::wstring> files = {path};
    for (const std::wstring& file : ReadRecentFiles())
        if (file != path) files.push_back(file);
    HKEY key = CreateKey(kRecentKey);
    if (key == nullptr) return;
    for (int i = 0; i < kRecentFiles; ++i) {
        const std::wstring name = RecentName(i + 1);
        if (static_cast<size_t>(i) < files.size())
            WriteString(key, name.c_str(), files[static_cast<size_t>(i)]);
        else
            RegDeleteValueW(key, name.c_str());
    }
    RegCloseKey(key);
}

bool BringForward(const std::wstring& className) {
    HWND window = FindWindowW(className.c_str(), nullptr);
    if (window == nullptr) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(GetLastActivePopup(window));
    return true;
}
