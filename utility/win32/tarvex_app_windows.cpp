// SPDX-License-Identifier: MIT
#include "tarvex_app_windows.h"

#include <commctrl.h>
#include <commdlg.h>

#include "about_box_windows.h"
#include "dialog_template_windows.h"
#include "settings_windows.h"
#include "utility_resources.h"

namespace {

constexpr wchar_t kAllFiles[] = L"All Files (*.*)\0*.*\0";

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return length == 0 || length >= MAX_PATH ? path : std::wstring(full);
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file dialog's answer, or nothing when it is cancelled.
std::wstring AskForFile(HWND owner, bool save, const std::wstring& proposed) {
    wchar_t file[MAX_PATH] = {};
    proposed.copy(file, MAX_PATH - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kAllFiles;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags =
        OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    return chosen ? std::wstring(file) : std::wstring();
}

}  // namespace

bool CTARVEX_48IOApp::InitInstance(HINSTANCE instance, const std::vector<std::wstring>& arguments,
                                   int show) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // A second start brings the first forward and ends; the stored class name may
    // name another program's window, which then comes forward instead.
    if (BringForward(ReadClassName())) return false;

    m_show = show;
    m_frame = std::make_unique<CMainFrame>();
    if (!m_frame->Create(instance)) {
        m_exitCode = 1;
        return false;
    }
    m_frame->SetHandler(res::ID_MENU_ABOUT, [this] { OnAppAbout(); });
    m_frame->SetHandler(res::ID_FILE_NEW, [this] { OnFileNew(); });
    m_frame->SetHandler(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
    m_frame->SetHandler(res::ID_FILE_SAVE, [this] { OnFileSave(); });

    // The command line: a file to open, or a new document.
    if (arguments.size() < 2) {
        OnFileNew();
    } else if (!OpenDocumentFile(arguments[1])) {
        Tell(L"Cannot open " + arguments[1] + L".");
        m_exitCode = 1;
        return false;
    }
    WriteClassName(CMainFrame::ClassName());
    return true;
}

int CTARVEX_48IOApp::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (m_frame->TranslateKeys(message)) continue;
        if (IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return m_exitCode;
}

void CTARVEX_48IOApp::OnAppAbout() {
    RunAboutBox(m_frame->Handle());
}

// The view's initial update, then the frame fitted, centred and shown.
void CTARVEX_48IOApp::UpdateFrame() {
    m_frame->View().OnInitialUpdate();
    m_frame->ActivateFrame(m_show);
    m_show = SW_SHOW;
}

void CTARVEX_48IOApp::OnFileNew() {
    if (m_document.OnNewDocument()) UpdateFrame();
}

void CTARVEX_48IOApp::OnFileOpen() {
    const std::wstring path = AskForFile(m_frame->Handle(), false, L"");
    if (!path.empty()) OpenDocumentFile(path);
}

bool CTARVEX_48IOApp::OpenDocumentFile(const std::wstring& path) {
    if (!m_document.OnOpenDocument(path)) {
        if (IsWindowVisible(m_frame->Handle())) Tell(L"Cannot open " + FileNameOf(path) + L".");
        return false;
    }
    AddToRecentFiles(FullPath(path));
    UpdateFrame();
    return true;
}

void CTARVEX_48IOApp::OnFileSave() {
    std::wstring path = m_document.path();
    // A file with content is not one this program wrote: saving there would empty
    // it, so the document is saved under another name, as an untitled one is.
    if (path.empty() || !CTARVEX_48IODoc::MaySaveAt(path)) {
        path = AskForFile(m_frame->Handle(), true, path.empty() ? m_document.title() : path);
        if (path.empty()) return;
    }
    const std::wstring name = FileNameOf(path);
    switch (m_document.OnSaveDocument(path)) {
        case CTARVEX_48IODoc::SaveResult::Saved:
            AddToRecentFiles(FullPath(path));
            break;
        case CTARVEX_48IODoc::SaveResult::HoldsData:
            Tell(name + L" holds data this program did not write; it is left as it is.");
            break;
        case CTARVEX_48IODoc::SaveResult::Failed:
            Tell(L"Cannot write " + name + L".");
            break;
    }
}

void CTARVEX_48IOApp::Tell(const std::wstring& text) {
    const std::wstring caption = Wide(res::StringText(res::AFX_IDS_APP_TITLE));
    HWND owner = m_frame && IsWindowVisible(m_frame->Handle()) ? m_frame->Handle() : nullptr;
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}
