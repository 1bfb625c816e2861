#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# That each binary loads on Windows XP SP3: it imports from Windows' DLLs only the
# functions listed below, each of which XP SP3 exports (most since Windows 2000 or
# NT 4.0), and its header claims version 5.1 of the system and of the subsystem.
# Imports from our own DLLs are not limited here: they are checked as binaries of
# their own. Usage: check_imports_since_xp.sh OBJDUMP OUR_DLL,... BINARY...
set -euo pipefail
objdump=$1 ours=$2
shift 2

# What the build may import, DLL by DLL.
allowed_KERNEL32=(
    AddVectoredExceptionHandler CloseHandle CreateDirectoryW CreateFileMappingW CreateFileW CreateHardLinkW
    CreateSemaphoreW DeleteCriticalSection DeleteFileW EnterCriticalSection FindFirstVolumeW
    FindNextVolumeW FindVolumeClose FormatMessageA FreeLibrary GetCurrentProcess
    GetCurrentProcessId GetCurrentThreadId GetDiskFreeSpaceExW GetEnvironmentVariableW
    GetFileAttributesW GetFileInformationByHandle GetFileSizeEx GetFileType GetFullPathNameW
    GetLastError GetModuleFileNameW GetModuleHandleA GetModuleHandleExW GetModuleHandleW
    GetProcAddress GetProcessHeap GetStartupInfoA GetStartupInfoW GetStdHandle GetSystemInfo GetTempPathW
    GetVersionExW GetVolumeInformationW HeapFree InitializeCriticalSection IsDBCSLeadByteEx
    LeaveCriticalSection LoadLibraryA LoadLibraryW LocalFree LockFileEx MapViewOfFile
    MoveFileExW MultiByteToWideChar QueryPerformanceCounter QueryPerformanceFrequency
    ReleaseSemaphore RemoveDirectoryW SetEndOfFile SetFilePointer SetFilePointerEx SetLastError
    SetUnhandledExceptionFilter Sleep TlsAlloc TlsFree TlsGetValue TlsSetValue UnlockFileEx
    UnmapViewOfFile VirtualAlloc VirtualProtect VirtualQuery WaitForSingleObject
    WideCharToMultiByte WriteFile
)
allowed_ADVAPI32=(
    ConvertSidToStringSidW ConvertStringSecurityDescriptorToSecurityDescriptorW
    GetTokenInformation OpenProcessToken RegCloseKey RegCreateKeyExW RegEnumKeyExW RegEnumValueW
    RegDeleteValueW RegOpenKeyExW RegQueryInfoKeyW RegQueryValueExW RegSetValueExW
)
# The bench utility's windows.
allowed_USER32=(
    AdjustWindowRectEx AppendMenuW CallWindowProcW CheckDlgButton CreateAcceleratorTableW
    CreateDialogIndirectParamW CreateMenu CreatePopupMenu CreateWindowExW DefWindowProcW
    DestroyAcceleratorTable DialogBoxIndirectParamW DispatchMessageW DrawTextW EnableMenuItem
    EnableWindow EndDialog EnumDisplaySettingsW EqualRect FindWindowW GetAncestor GetCapture
    GetClientRect GetDC GetDlgItem GetKeyState GetLastActivePopup GetMenuItemCount GetMenuItemID
    GetMessageW GetPropW GetSysColor GetSystemMetrics GetWindow GetWindowLongW GetWindowRect
    GetWindowTextLengthW GetWindowTextW InvalidateRect IsDialogMessageW IsDlgButtonChecked
    IsIconic IsWindowVisible KillTimer LoadCursorW LoadIconW LoadImageW MessageBoxW MoveWindow
    OffsetRect PostQuitMessage RegisterClassExW ReleaseDC RemovePropW SendDlgItemMessageW
    SendMessageW SetDlgItemTextW SetForegroundWindow SetPropW SetTimer SetWindowLongW
    SetWindowPos ShowWindow TranslateAcceleratorW TranslateMessage UpdateWindow
)
allowed_GDI32=(
    BitBlt CreateCompatibleBitmap CreateCompatibleDC CreateFontW DeleteDC DeleteObject
    GetTextExtentPoint32W SelectObject SetBkMode SetPixel SetTextColor StretchBlt
)
allowed_COMCTL32=(InitCommonControlsEx)
allowed_COMDLG32=(GetOpenFileNameW GetSaveFileNameW)
allowed_msvcrt=(
    __argc __getmainargs __initenv __mb_cur_max __p__wcmdln __wargv __wgetmainargs __winitenv __p___argv __p__acmdln __p__commode __p__fmode
    __set_app_type __setusermatherr _amsg_exit _beginthreadex _cexit _close _errno _fdopen
    _fileno _findclose _fstat64 _get_osfhandle _initterm _iob _lock _lseeki64 _onexit _open
    _read _telli64 _unlock _wchdir _wchmod _wfindfirst _wfindnext _wfopen _wfullpath _wgetcwd
    _wmkdir _wopen _write _wstat64 _wtoi _wutime abort atoi calloc exit fclose ferror fflush
    fopen fprintf fputc fputs fputwc free fwprintf fwrite getenv iswctype isxdigit localeconv
    localtime malloc memchr memcmp memcpy memmove memset realloc setlocale setvbuf signal strchr
    strcmp strcoll strerror strftime strlen strncmp strtoul strxfrm time tolower toupper
    towlower towupper vfprintf wcscat wcscmp wcscoll wcscpy wcsftime wcslen wcstol wcstoul wcsxfrm
)

declare -A allowed=()
for name in "${allowed_KERNEL32[@]}"; do allowed["KERNEL32.dll!$name"]=1; done
for name in "${allowed_ADVAPI32[@]}"; do allowed["ADVAPI32.dll!$name"]=1; done
for name in "${allowed_msvcrt[@]}"; do allowed["msvcrt.dll!$name"]=1; done
for name in "${allowed_USER32[@]}"; do allowed["USER32.dll!$name"]=1; done
for name in "${allowed_GDI32[@]}"; do allowed["GDI32.dll!$name"]=1; done
for name in "${allowed_COMCTL32[@]}"; do allowed["COMCTL32.DLL!$name"]=1; done
for name in "${allowed_COMDLG32[@]}"; do allowed["COMDLG32.DLL!$name"]=1; done
declare -A our_dlls=()
IFS=, read -ra names <<<"$ours"
for name in "${names[@]}"; do our_dlls["$name"]=1; done

failures=0
for binary in "$@"; do
    file=$(basename "$binary")
    dump=$("$objdump" -p "$binary")
    for field in MajorOSystemVersion:5 MinorOSystemVersion:1 MajorSubsystemVersion:5 \
        MinorSubsystemVersion:1; do
        value=$(awk -v f="${field%:*}" '$1 == f {print $2}' <<<"$dump")
        if [ "$value" != "${field#*:}" ]; then
            echo "check_imports_since_xp: $file: ${field%:*} is $value, not ${field#*:}" >&2
            failures=$((failures + 1))
        fi
    done
    count=0
    while read -r dll name; do
        count=$((count + 1))
        [ -n "${our_dlls[$dll]:-}" ] && continue
        if [ -z "${allowed[$dll!$name]:-}" ]; then
            echo "check_imports_since_xp: $file imports $dll!$name, which is not allowed" >&2
            failures=$((failures + 1))
        fi
    done < <(awk '/DLL Name:/ {dll = $3; next} /^$/ {dll = ""} dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ {print dll, $3}' <<<"$dump")
    if [ "$count" -eq 0 ]; then
        echo "check_imports_since_xp: $file has no import table that objdump shows" >&2
        failures=$((failures + 1))
    fi
    echo "check_imports_since_xp: $file: $count imports checked"
done
[ "$failures" -eq 0 ]
