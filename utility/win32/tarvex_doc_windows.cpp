// SPDX-License-Identifier: MIT
#include "tarvex_doc_windows.h"

#include <windows.h>

#include "dialog_template_windows.h"
#include "utility_resources.h"

namespace {

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// What CreateFileW gives for `path` with `disposition`, or nothing; the handle is
// refused unless it is a file on a disk (not a device, a pipe or a console).
class DiskFile {
  public:
    DiskFile(const std::wstring& path, DWORD access, DWORD disposition) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
            return;
        handle_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE && GetFileType(handle_) != FILE_TYPE_DISK) {
            CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }
    ~DiskFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Empty() const {
        LARGE_INTEGER size{};
        return GetFileSizeEx(handle_, &size) && size.QuadPart == 0;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

bool CTARVEX_48IODoc::OnNewDocument() {
    path_.clear();
    title_ = Wide(res::TemplateField(2));  // the new-file name, "TARVEX_48IO"
    return true;
}

bool CTARVEX_48IODoc::OnOpenDocument(const std::wstring& path) {
    const DiskFile file(path, GENERIC_READ, OPEN_EXISTING);
    if (!file.open()) return false;
    path_ = path;
    title_ = FileNameOf(path);
    return true;
}

bool CTARVEX_48IODoc::MaySaveAt(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    const DiskFile file(path, GENERIC_READ, OPEN_EXISTING);
    return file.open() && file.Empty();
}

CTARVEX_48IODoc::SaveResult CTARVEX_48IODoc::OnSaveDocument(const std::wstring& path) {
    // Never truncated: an empty file already is what saving writes, and a file that
    // has content keeps it.
    const DiskFile file(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, OPEN_ALWAYS);
    if (!file.open()) return SaveResult::Failed;
    if (!file.Empty()) return SaveResult::HoldsData;
    path_ = path;
    title_ = FileNameOf(path);
    return SaveResult::Saved;
}
