// SPDX-License-Identifier: MIT
// The cards' state on Windows: a named mapping of a file that only this user can
// reach, laid out exactly as on Linux (no field depends on the word size), so that
// a Linux and a Windows process on one machine file can share one bench.
#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "echo.h"
#include "shared_state.h"
#include "shared_state_os.h"
#include "simulator.h"
#include "system_message.h"
#include "wine_paths.h"

namespace tarvexsim {
namespace {

std::wstring Wide(const std::string& text) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string Narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

}  // namespace

// The file that holds a machine's state. Under Wine, with a state folder of the Unix
// system (the driver layer takes it from the Unix environment by the rule of Linux),
// it is the file a Linux process of the same user on the same machine file uses,
// tarvex-sim-HASH there with HASH taken from the machine file's Unix path, so that
// both see one bench; otherwise it lies in the user's own local application data,
// HASH taken from the machine file's path.
std::string SharedStatePath(const std::string& stateDir, const std::string& machinePath) {
    std::string unixPath;
    if (!stateDir.empty() && stateDir[0] == '/' &&
        tarvexfile::UnixPathUnderWine(Wide(machinePath), unixPath)) {
        const std::wstring path =
            tarvexfile::WindowsPathUnderWine(stateDir + SharedStateFileName('/', unixPath));
        if (!path.empty()) return Narrow(path.c_str());
    }
    wchar_t folder[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    const std::string base = n > 0 && n < MAX_PATH ? Narrow(folder) : ".";
    return base + SharedStateFileName('\\', machinePath);
}

namespace {

// Only the user who runs this process may open the file: the ACL grants its SID all
// access and nobody else any (under Wine, the file's Unix mode is 0600).
class UserOnly {
  public:
    UserOnly() {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
            error_ = GetLastError();
            return;
        }
        alignas(TOKEN_USER) unsigned char buffer[256];
        DWORD size = 0;
        wchar_t* sid = nullptr;
        if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != 0 &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid) != 0) {
            const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
            ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                 &descriptor_, nullptr);
            LocalFree(sid);
        }
        error_ = GetLastError();
        CloseHandle(token);
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
    }
    ~UserOnly() { LocalFree(descriptor_); }
    UserOnly(const UserOnly&) = delete;
    UserOnly& operator=(const UserOnly&) = delete;

    // Null when the user's SID cannot be had (error() says why): the file is then
    // not made at all.
    SECURITY_ATTRIBUTES* attributes() { return descriptor_ != nullptr ? &attributes_ : nullptr; }
    DWORD error() const { return error_; }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
    DWORD error_ = ERROR_SUCCESS;
};

HANDLE Handle(const StateHandle& file) {
    return reinterpret_cast<HANDLE>(file.handle);
}

std::string LastError() {
    return tarvexmsg::SystemMessage(GetLastError());
}

constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileOpen Opened(HANDLE handle, StateFile& file, OpenFailure& failure) {
    if (handle == INVALID_HANDLE_VALUE) {
        failure.why = LastError();
        return FileOpen::Failed;
    }
    file.handle = reinterpret_cast<intptr_t>(handle);
    return FileOpen::Done;
}

}  // namespace

void* MapPrivateState(size_t size, std::string& why) {
    void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) why = LastError();
    return p;
}

// The folder is made when absent (a user's cache folder, say), open to this user
// alone as on Linux. It is held open, and may be neither renamed nor removed while
// it is, so that the names in it stay where they were checked.
bool OpenStateFolder(const std::string& path, StateFolder& folder, std::string& error) {
    UserOnly userOnly;
    if (userOnly.attributes() == nullptr) {
        error = "cannot make shared state " + tarvexmsg::Echo(path, tarvexmsg::kMostPathBytes) +
                " private to this user: " + tarvexmsg::SystemMessage(userOnly.error());
        return false;
    }
    const size_t separator = path.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? "." : path.substr(0, separator);
    const std::string shown = tarvexmsg::Echo(name, tarvexmsg::kMostPathBytes);
    if (CreateDirectoryW(Wide(name).c_str(), userOnly.attributes()) == 0 &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        error = "cannot make the folder for shared state " + shown + ": " + LastError();
        return false;
    }
    const HANDLE handle = CreateFileW(
        Wide(name).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool opened = handle != INVALID_HANDLE_VALUE;
    if (opened) folder.folder.handle = reinterpret_cast<intptr_t>(handle);
    if (!opened || GetFileInformationByHandle(handle, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = "the folder for shared state " + shown + " is not a folder";
        return false;
    }
    folder.path = path;
    folder.name = path.substr(separator + 1);
    return true;
}

void StateHandle::Close() {
    if (handle != -1) CloseHandle(Handle(*this));
    handle = -1;
}

// The access list the file was made with keeps others out.
FileOpen OpenStateFile(const StateFolder& folder, StateFile& file, OpenFailure& failure) {
    const HANDLE handle =
        CreateFileW(Wide(folder.path).c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
        return FileOpen::Missing;
    return Opened(handle, file, failure);
}

bool MakeStateFile(const StateFolder& folder, StateFile& file, std::string& why) {
    UserOnly userOnly;
    if (userOnly.attributes() == nullptr) {
        why = tarvexmsg::SystemMessage(userOnly.error());
        return false;
    }
    static unsigned made = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string name = folder.path + "." + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(made++) + ".new";
        const HANDLE handle =
            CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShare,
                        userOnly.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file.handle = reinterpret_cast<intptr_t>(handle);
            file.temporary = name;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    why = LastError();
    return false;
}

bool SizeStateFile(const StateFile& file, size_t size, std::string& why) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (SetFilePointerEx(Handle(file), end, nullptr, FILE_BEGIN) != 0 &&
        SetEndOfFile(Handle(file)) != 0)
        return true;
    why = LastError();
    return false;
}

uint64_t StateFileSize(const StateFile& file) {
    LARGE_INTEGER size{};
    GetFileSizeEx(Handle(file), &size);
    return static_cast<uint64_t>(size.QuadPart);
}

// A move that replaces nothing: it fails when a file has the name.
bool PlaceStateFile(const StateFolder& folder, StateFile& made, bool& placed, std::string& why) {
    placed = MoveFileExW(Wide(made.temporary).c_str(), Wide(folder.path).c_str(), 0) != 0;
    const DWORD error = GetLastError();
    if (!placed && error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
        why = tarvexmsg::SystemMessage(error);
        return false;
    }
    if (placed) made.temporary.clear();
    return true;
}

namespace {

// Whether two handles reach one file.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) != 0 && GetFileInformationByHandle(b, &y) != 0 &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// Whether the name `path` reaches the file open as `file`.
bool Names(const std::string& path, const StateFile& file) {
    const HANDLE named = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShare, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const bool same = SameFile(named, Handle(file));
    CloseHandle(named);
    return same;
}

}  // namespace

// Every process that replaces a damaged file first locks that file, then checks
// that the name still reaches it: of two that found it damaged, the second finds
// the first's file under the name and leaves it.
bool ReplaceStateFile(const StateFolder& folder, StateFile& made, const StateFile& damaged,
                      bool& placed, std::string& why) {
    OVERLAPPED whole{};
    if (LockFileEx(Handle(damaged), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
        why = LastError();
        return false;
    }
    placed = Names(folder.path, damaged) &&
             MoveFileExW(Wide(made.temporary).c_str(), Wide(folder.path).c_str(),
                         MOVEFILE_REPLACE_EXISTING) != 0;
    if (placed) made.temporary.clear();
    UnlockFileEx(Handle(damaged), 0, MAXDWORD, MAXDWORD, &whole);
    return true;
}

void DiscardStateFile(const StateFolder&, StateFile& made) {
    made.Close();
    if (!made.temporary.empty()) DeleteFileW(Wide(made.temporary).c_str());
    made.temporary.clear();
}

bool IsStateFile(const StateFolder& folder, const StateFile& file, size_t size) {
    return Names(folder.path, file) && StateFileSize(file) == size;
}

// Maps the whole of an open state file under a name that belongs to that file
// alone, so that a file made anew never meets the mapping of its predecessor.
void* MapStateFile(const StateFile& file, size_t size, std::string& why) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(Handle(file), &info) == 0) {
        why = LastError();
        return nullptr;
    }
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\tarvex-sim-%08lx-%08lx%08lx",
                  info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    HANDLE mapping = CreateFileMappingW(Handle(file), nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(size), name);
    if (mapping == nullptr) {
        why = LastError();
        return nullptr;
    }
    void* base = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (base == nullptr) why = LastError();
    CloseHandle(mapping);
    return base;
}

void UnmapStateFile(void* base, size_t) {
    UnmapViewOfFile(base);
}

}  // namespace tarvexsim
